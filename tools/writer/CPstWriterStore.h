#pragma once

#include "CWriterStore.h"

#include <memory>

class CPstStore;

// The writer's store: a Unicode PST file written by the store library, committed after every
// item so the file is whole at each size reply.
class CPstWriterStore : public CWriterStore
{
public:
    CPstWriterStore();
    ~CPstWriterStore() override;

    WriterResult OpenStore(const QString& destinationFolder, const QString& storeFileName) override;
    WriterResult SelectFolder(const QString& folderPath, int folderKind) override;
    WriterResult SaveItem(const CByteSource& message, const WriterLink::StatusRecord& status) override;
    qint64 Size() const override;
    void Close() override;

private:
    // The store's own failure, or that none is open.
    WriterResult StoreFailure() const;

    std::unique_ptr<CPstStore> m_store;
};
