#pragma once

#include "CItemProperty.h"
#include "COlmItemLocation.h"

#include <QString>
#include <QStringList>

#include <optional>

struct CEmlBuildArgs;
class CCalendarEventRecord;
class CContactRecord;
class CNoteRecord;
class COlmEngine;
class COlmFolderEntry;
class COlmItemReader;
class CTaskRecord;

// Item to message, and item preview, for one engine: an item of the archive as a MIME message
// file in the work folder, shown in the preview or handed to an export. The engine keeps the
// state (the reader, the recipients, the selection keys); this class holds the steps.
class CItemConverter
{
public:
    explicit CItemConverter(COlmEngine& engine) : m_engine(engine) {}

    CItemConverter(const CItemConverter&) = delete;
    CItemConverter& operator=(const CItemConverter&) = delete;

    QString BuildItemEml(COlmItemReader& reader, const COlmFolderEntry& folder);
    // Whether the export gate takes the item the reader holds (every item when no gate is set).
    bool PassesExportGate(const COlmItemReader& reader) const;
    void CollectAttachments(const QString& list, CEmlBuildArgs& args, const COlmFolderEntry& folder);
    QString WriteBodyFile(const QString& text);
    QString OpenItem(int itemType, const COlmItemLocation& location);
    void SelectRecordById(int kind);
    CItemProperties ReadItemProperties(const COlmItemLocation& location, const QString& key, const QString& key2);

private:
    bool PassesExportGate(const COlmItemReader& reader, std::optional<qint64> itemTime) const;
    QString ConvertItemAt(const COlmItemLocation& location, QStringList& attachmentNames);
    QString ResetItemFolders();
    bool ReadItemAgain(const QString& scratchFolder, qint64 offset);
    // Damaged data is kept as far as it can be read, and said so in `damaged`.
    QString ExtractEntryFile(const QString& folder, qint64 offset, bool& damaged);
    QString BuildPlaceholderBody(const QString& folder);
    bool FinishItemMessage(const QString& emlPath, QStringList& attachmentNames);
    void ShowItemPreview(const QString& emlPath, const QStringList& attachmentNames, int kind);
    void SelectRecordByKeys(int kind, const QString& key, const QString& key2);
    // Contacts by their date text and, when given, their name.
    const CContactRecord* FindContact(const QString& modDate, const QString& name) const;
    // Events by the keys of their rows: the local start text and the UUID.
    const CCalendarEventRecord* FindEvent(const QString& start, const QString& uuid) const;
    const CTaskRecord* FindTask(const QString& modDate) const;
    const CNoteRecord* FindNote(const QString& modDate) const;

    static bool KeepsOnlySource(const COlmItemReader& reader);
    static QString WriteSourceMessage(const QString& source, const QString& folder);

    COlmEngine& m_engine;
    bool m_bSourceKept = false; // the last message built is the item's own source
};
