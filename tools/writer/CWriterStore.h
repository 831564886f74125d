#pragma once

#include "CByteSource.h"
#include "WriterLinkProtocol.h"
#include "WriterResult.h"

#include <QPair>
#include <QString>

#include <memory>

// The store the writer puts items into (open-store, select-folder, save-item with an empty
// target). The writer owns one for its life; the dispatcher sends the size reply after every
// stored item and the names reply when the store has names for it.
class CWriterStore
{
public:
    virtual ~CWriterStore() = default;

    // Opens (creating) the store storeFileName in destinationFolder. The open-store record's
    // other fields (two texts and a flag byte) are sent empty and 0 and mean nothing to a store.
    virtual WriterResult OpenStore(const QString& destinationFolder, const QString& storeFileName) = 0;
    // Makes the folder (and its parents) when missing and makes it the one items go into.
    // folderKind: 1 mail, 2 tasks, 3 contacts, 4 calendar, 5 notes, 6 journal.
    virtual WriterResult SelectFolder(const QString& folderPath, int folderKind) = 0;
    // Stores one item: its message file as it stands (a MIME message; a large one in its file) and
    // its status record.
    virtual WriterResult SaveItem(const CByteSource& message, const WriterLink::StatusRecord& status) = 0;
    // Bytes of the open store, as the file on disk will have them.
    virtual qint64 Size() const = 0;
    // The two texts of the names reply for the item stored last; both empty: no reply.
    virtual QPair<QString, QString> StoredItemNames() const { return {}; }
    // Finishes the open store (close frame or lost connection); called once.
    virtual void Close() = 0;
};

// The store of this build.
std::unique_ptr<CWriterStore> MakeWriterStore();
