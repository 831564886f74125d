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

    bool OpenStore(const QString& folder, const QString& fileName, const QString& third, const QString& fourth,
                   quint8 flag, QString* reason) override;
    bool SelectFolder(const QString& folderPath, int kind, QString* reason) override;
    bool SaveItem(const CWriterMessage& message, const CWriterStatus& status, QString* reason) override;
    qint64 Size() const override;
    void Close() override;

private:
    std::unique_ptr<CPstStore> m_store;
};
