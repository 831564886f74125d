#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Report modes of a listing run with criteria.
enum ReportMode
{
    ReportModeSearch = 0,
    ReportModeItemTypes = 1,
    ReportModeFlowByDate = 2,
    ReportModeFlowBySender = 3,
    ReportModeInteraction = 4,
};

// What the Find dialog hands a listing: the search criteria of a search (mode 0), or the
// report mode and the statistics lists that a report run (modes 1 to 4) fills.
class CFindCriteria
{
public:
    // Texts empty, switches and mode 0, statistics lists empty; the dates keep their values.
    void Reset();

    // Adds 1 to the count of the name (compared exactly), appending it with 1 the first time.
    void CountName(const QString& name);

    QString m_strFolder; // the text of the folder being searched, shown in its hits
    QString m_strFrom;   // upper-cased by the dialog
    QString m_strTo;
    QString m_strSubject;
    QDateTime m_dtBefore; // local time
    QDateTime m_dtAfter;
    int m_bAttachments = 0;
    int m_bFlagged = 0; // collected from the dialog; no test reads it
    int m_bUseBefore = 0;
    int m_bUseAfter = 0;
    int m_nMode = ReportModeSearch;
    QStringList m_statNames; // in order of first appearance
    QList<int> m_statCounts; // parallel to m_statNames

private:
    qsizetype FindName(const QString& name);

    // Position of each name in m_statNames, so that a report over many senders stays
    // linear; checked against the list, which its readers may clear or sort.
    QHash<QString, qsizetype> m_namePositions;
};
