/*
 * Adapts a CPstStore to the writer's store interface. OpenStore creates the store file, after
 * which SelectFolder and SaveItem pass straight through to it. Each failure becomes a WriterResult
 * carrying the store's own error text, and a call made before any store exists fails with "No
 * store is open".
 */
#include "CPstWriterStore.h"

#include "CPstStore.h"

#include <QDir>
#include <QFileInfo>

CPstWriterStore::CPstWriterStore() = default;
CPstWriterStore::~CPstWriterStore() = default;

WriterResult CPstWriterStore::OpenStore(const QString& destinationFolder, const QString& storeFileName)
{
    // Only an open store blocks a new call. A store whose Create failed is replaced by the next
    // OpenStore.
    if (m_store && m_store->IsOpen())
        return WriterResult::Failed(QStringLiteral("A store is already open"));
    // The store goes into the folder it was asked for, under a name of that folder.
    if (storeFileName.isEmpty() || storeFileName.contains(QLatin1Char('/')) || storeFileName == QLatin1String(".") ||
        storeFileName == QLatin1String(".."))
        return WriterResult::Failed(QStringLiteral("The store's name is not a file name of its folder: ") +
                                    storeFileName);
    if (!QDir(destinationFolder).exists())
        return WriterResult::Failed(QStringLiteral("No such destination folder: ") + destinationFolder);
    m_store = std::make_unique<CPstStore>();
    const QString path = QDir(destinationFolder).filePath(storeFileName);
    // The store's display name is the file name without its last extension, so "Archive.pst" gives
    // "Archive".
    if (!m_store->Create(path, QFileInfo(storeFileName).completeBaseName()))
        return StoreFailure();
    return WriterResult::Done();
}

WriterResult CPstWriterStore::SelectFolder(const QString& folderPath, int folderKind)
{
    if (!m_store || !m_store->SelectFolder(folderPath, folderKind))
        return StoreFailure();
    return WriterResult::Done();
}

WriterResult CPstWriterStore::SaveItem(const CByteSource& message, const WriterLink::StatusRecord& status)
{
    if (!m_store || !m_store->SaveItem(message, status))
        return StoreFailure();
    return WriterResult::Done();
}

WriterResult CPstWriterStore::StoreFailure() const
{
    // Once a store has been made its error text is used, even if that text is empty.
    return WriterResult::Failed(m_store ? m_store->ErrorString() : QStringLiteral("No store is open"));
}

qint64 CPstWriterStore::Size() const
{
    // Size is 0 until a store has been made.
    return m_store ? qint64(m_store->FileSize()) : 0;
}

void CPstWriterStore::Close()
{
    if (m_store)
        m_store->Close();
}
