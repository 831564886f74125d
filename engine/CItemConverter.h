#pragma once

#include "CItemProperty.h"
#include "COlmItemLocation.h"

#include <QString>
#include <QStringList>

#include <optional>

struct CEmlBuildArgs;
class CBuiltMessage;
class CEmailMessage;
class CEmlBuilder;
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

    struct MessageParts;

    QString BuildItemEml(COlmItemReader& reader, const COlmFolderEntry& folder);
    // The same message in memory (or, when it has large parts, in a file of the scratch folder),
    // with the reader's sender, subject and recipients set again (the last pass of a conversion),
    // and the names of its attachments when asked for; false when the export gate refused the
    // item or no message could be built.
    bool BuildItemMessage(COlmItemReader& reader, const COlmFolderEntry& folder, CBuiltMessage& message,
                          QStringList* attachmentNames);
    // Whether the export gate takes the item the reader holds (every item when no gate is set).
    bool PassesExportGate(const COlmItemReader& reader) const;
    void CollectAttachments(const QString& list, CEmlBuildArgs& args, const COlmFolderEntry& folder);
    // The same with the attachments' bytes read into the arguments instead of files; a large
    // attachment stays in a file of the scratch folder, which goes after the build.
    void CollectAttachmentData(const QString& list, CEmlBuildArgs& args, const COlmFolderEntry& folder);
    QString WriteBodyFile(const QString& text);
    QString OpenItem(int itemType, const COlmItemLocation& location);
    // The message of the item an export run's reader holds, converted as OpenItem does but kept in
    // memory (or in a file when it is large); empty when there is none.
    CBuiltMessage BuildExportMessage(const COlmItemLocation& location);
    void SelectRecordById(int kind);
    CItemProperties ReadItemProperties(const COlmItemLocation& location, const QString& key, const QString& key2);

private:
    bool PassesExportGate(const COlmItemReader& reader, std::optional<qint64> itemTime) const;
    std::optional<MessageParts> BeginBuild(COlmItemReader& reader);
    static void SetHeaderArgs(const MessageParts& parts, CEmlBuildArgs& args);
    void NoteBuild(const CEmlBuilder& builder, const QString& subject, bool built);
    // With emptyFolders set, the work and scratch folders are emptied first.
    bool ConvertItemAt(const COlmItemLocation& location, bool emptyFolders, CBuiltMessage& message,
                       QStringList* attachmentNames);
    QString ResetItemFolders();
    bool ReadItemAgain(const QString& scratchFolder, qint64 offset);
    // Damaged data is kept as far as it can be read, and said so in `damaged`.
    QString ExtractEntryFile(const QString& folder, qint64 offset, bool& damaged);
    // An attachment's bytes, or (set in largeFile) the file of the scratch folder that holds a
    // large one; neither when the entry cannot be read.
    std::optional<QByteArray> ReadEntryBytes(qint64 offset, bool& damaged, QString& largeFile);
    void RemoveLargeFiles();
    void AddAttachmentSources(const QString& list, CEmlBuildArgs& args, const COlmFolderEntry& folder, bool inMemory);
    QString BuildPlaceholderBody(const QString& folder);
    void FinishItemMessage(CEmailMessage& email) const;
    void ShowItemPreview(const QString& emlPath, const QStringList& attachmentNames, int kind);
    void SelectRecordByKeys(int kind, const QString& key, const QString& key2);
    // Contacts by their date text and, when given, their name.
    const CContactRecord* FindContact(const QString& modDate, const QString& name) const;
    // Events by the keys of their rows: the local start text and the UUID.
    const CCalendarEventRecord* FindEvent(const QString& start, const QString& uuid) const;
    const CTaskRecord* FindTask(const QString& modDate) const;
    const CNoteRecord* FindNote(const QString& modDate) const;

    static bool KeepsOnlySource(const COlmItemReader& reader);
    // The message in a new file of the folder; empty when it cannot be written whole.
    static QString WriteMessageFile(CBuiltMessage& message, const QString& folder);
    // The built message, in a file of the scratch folder when it has large parts.
    static CBuiltMessage SaveBuiltMessage(CEmailMessage& email);

    COlmEngine& m_engine;
    bool m_bSourceKept = false; // the last message built is the item's own source
    QStringList m_largeFiles;   // attachments of the build being made, read from the scratch folder
};
