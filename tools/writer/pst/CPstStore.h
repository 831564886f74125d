#pragma once

#include "CByteSource.h"
#include "WriterLinkProtocol.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CPstFile;
class CPstTable;
struct PstMessageData;

// A personal store file being filled: the standard folders, folders made on demand below the
// top of the store, and messages saved into the selected folder. Each saved item is committed
// on its own, so the file is whole after every item.
class CPstStore
{
public:
    // Folder kinds, numbered as the writer link numbers them.
    enum FolderKind
    {
        KindMail = 1,
        KindTasks = 2,
        KindContacts = 3,
        KindCalendar = 4,
        KindNotes = 5,
        KindJournal = 6,
    };

    CPstStore();
    ~CPstStore();

    CPstStore(const CPstStore&) = delete;
    CPstStore& operator=(const CPstStore&) = delete;

    // Creates a new store at path, or beside it under the first free name "stem(n).ext" when a
    // file of that name exists; Path() tells which.
    bool Create(const QString& path, const QString& displayName);
    QString Path() const { return m_path; }
    bool IsOpen() const;

    // Selects the folder at this path below the top of the store ("\" or "/" between levels),
    // making the missing levels with the container class of the kind.
    bool SelectFolder(const QString& path, int kind);
    // Stores a MIME message into the selected folder; the status record gives class, read
    // state, time and priority where it has them (the default record: a mail item, nothing more).
    // A message in a file (a large one) is read from it as its parts are needed.
    bool SaveItem(const CByteSource& mime, const WriterLink::StatusRecord& status = {});
    bool SaveItemFile(const QString& mimePath, const WriterLink::StatusRecord& status = {});

    quint64 FileSize() const;
    int ItemCount() const { return m_items; }
    bool Close();
    QString ErrorString() const;

    static QString ContainerClassForKind(int kind);
    static QString FreeFileName(const QString& path);

    // Test hook: runs after an item's blocks are written and before they are committed.
    void SetBeforeCommitHook(std::function<void()> hook) { m_beforeCommit = std::move(hook); }

private:
    struct Folder;

    void WriteStoreProperties(const QString& displayName);
    void WriteTemplates();
    Folder& AddFolder(quint32 nid, quint32 parent, const QString& name, const QString& containerClass);
    void WriteFolderProperties(Folder& folder);
    void WriteHierarchyTable(Folder& folder);
    void WriteContentsTable(Folder& folder);
    Folder* FindChild(const Folder& parent, const QString& name);
    static void ApplyStatus(PstMessageData& message, const WriterLink::StatusRecord& status);
    QByteArray EntryId(quint32 nid) const;
    bool Fail(const QString& error);

    std::unique_ptr<CPstFile> m_file;
    QString m_path;
    QString m_error;
    QByteArray m_storeId;
    std::map<quint32, std::unique_ptr<Folder>> m_folders;
    quint32 m_selected = 0;
    int m_items = 0;
    std::function<void()> m_beforeCommit;
};
