#pragma once

#include "CFolderTreeTarget.h"
#include "COlmItemLocation.h"

#include <QList>
#include <QString>

class CFindCriteria;
class CGridTarget;
class COlmEngine;
class COlmItemReader;

// Folder listing for one engine: rows of a grid for the message list and the Find dialog,
// cards for contacts, counts for the analysis reports. The engine keeps the listing's state
// (the grid, the counters); this class holds the steps.
class CFolderLister
{
public:
    explicit CFolderLister(COlmEngine& engine) : m_engine(engine) {}

    CFolderLister(const CFolderLister&) = delete;
    CFolderLister& operator=(const CFolderLister&) = delete;

    void ListFolderItems(TreeItem item, CGridTarget* grid, bool search, CFindCriteria* criteria);
    bool ProcessFolderItems(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location, bool search,
                            CFindCriteria* criteria);
    void EmitItem(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location, const QString& text1,
                  const QString& text2, const QString& text3, const QString& text4, int importance);
    void ProcessContacts(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                         CFindCriteria* criteria);
    void ProcessEvents(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                       CFindCriteria* criteria);
    void ProcessTasks(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                      CFindCriteria* criteria);
    void ProcessNotes(COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                      CFindCriteria* criteria);
    void CountItemStatistics(const QString& classText, const COlmItemReader& reader, CFindCriteria& criteria);
    // Adds to count the items an export of the folder reaches and counts (saved, left out, empty
    // or failed), without converting any. False when the stop source ended the count.
    bool CountExportItems(TreeItem item, qint64& count);

private:
    // The items of one entry: a directory entry holds none, a mail file one, a contacts,
    // calendar, tasks or notes file one per record (read for it); one that cannot be read
    // counts as the one item that fails.
    int ExportItemsOf(const COlmItemLocation& location, const QString& scratchFolder);
    // The entry's name in the archive; empty when its header cannot be read.
    QString EntryNameAt(const COlmItemLocation& location) const;
    void ListItemAt(const COlmItemLocation& location, const QString& scratchFolder, CGridTarget* grid, bool search,
                    CFindCriteria* criteria);
    void AddMailRow(const COlmItemReader& reader, CGridTarget& grid, const COlmItemLocation& location,
                    const QString& received, bool search, const QString& folderText);
    template <typename Record>
    void ProcessRecords(const QList<Record>& records, Record& current, const QString& reportClass,
                        COlmItemReader& reader, CGridTarget* grid, const COlmItemLocation& location,
                        CFindCriteria* criteria);

    COlmEngine& m_engine;
};
