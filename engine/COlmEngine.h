#pragma once

#include "CCalendarEventRecord.h"
#include "CContactRecord.h"
#include "CFolderTreeTarget.h"
#include "CItemStatusRecord.h"
#include "CNoteRecord.h"
#include "COlmItemReader.h"
#include "CTaskRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One open OLM archive.
class COlmEngine
{
public:
    explicit COlmEngine(const QString& workFolder);
    ~COlmEngine();

    COlmEngine(const COlmEngine&) = delete;
    COlmEngine& operator=(const COlmEngine&) = delete;

    QString m_strWorkFolder;

    // --- Item reading: the reader, the records of the last item file of each kind, and the
    // status of the current item.

    // A date text (OLM form or display form) as a date-time value read at fixed positions;
    // invalid when the text holds no valid date and time. The caller says which clock the
    // text is on: local for texts shifted by DisplayTextToLocalTime, UTC for the others.
    static QDateTime ParseOlmDateTime(const QString& text, Qt::TimeSpec zone = Qt::LocalTime);

    // The container class of a folder, by its icon in the folder tree.
    QString ContainerClassForFolder(TreeItem item) const;

    // The PST file name for this archive.
    QString DefaultPstName() const;

    CFolderTreeTarget* m_pTree = nullptr;
    CItemStatusRecord m_status;
    bool m_bPstSave = false;
    QString m_strPstNamePrefix;
    QString m_strArchivePath;
    QList<CContactRecord> m_contacts;
    QList<CCalendarEventRecord> m_events;
    QList<CTaskRecord> m_tasks;
    QList<CNoteRecord> m_notes;
    COlmItemReader m_reader;
};
