#pragma once

#include <QPair>
#include <QString>

#include <memory>

class CWriterMessage;
class CWriterStatus;

// The store the writer puts items into (open-store, select-folder, save-item with an empty
// target). The writer owns one for its life; the dispatcher sends the size reply after every
// stored item and the names reply when the store has names for it.
class CWriterStore
{
public:
    virtual ~CWriterStore() = default;

    // Opens (creating) the store fileName in folder; third, fourth and flag as the viewer sent them.
    virtual bool OpenStore(const QString& folder, const QString& fileName, const QString& third, const QString& fourth,
                           quint8 flag, QString* reason) = 0;
    // Makes the folder (and its parents) when missing and makes it the one items go into.
    // kind: 1 mail, 2 tasks, 3 contacts, 4 calendar, 5 notes, 6 journal.
    virtual bool SelectFolder(const QString& folderPath, int kind, QString* reason) = 0;
    // Stores one item, its message (Raw holds the file as it stands) and its status record.
    virtual bool SaveItem(const CWriterMessage& message, const CWriterStatus& status, QString* reason) = 0;
    // Bytes of the open store, as the file on disk will have them.
    virtual qint64 Size() const = 0;
    // The two texts of the names reply for the item stored last; both empty: no reply.
    virtual QPair<QString, QString> StoredItemNames() const { return {}; }
    // Finishes the open store (close frame or lost connection); called once.
    virtual void Close() = 0;
};

// The store of this build.
std::unique_ptr<CWriterStore> MakeWriterStore();
