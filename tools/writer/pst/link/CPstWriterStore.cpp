/*
 * Adapts the writer's store interface to CPstStore. OpenStore checks the name and folder and
 * creates the file; SelectFolder and SaveItem forward to the open store; Size reports its file
 * size and Close closes it. Each failing call writes a message into reason, either the store's
 * ErrorString or a note that no store is open, so reason must point to a string.
 */
#include "CPstWriterStore.h"

#include "CPstStore.h"
#include "CWriterMessage.h"
#include "CWriterStatus.h"

#include <QDir>
#include <QFileInfo>

CPstWriterStore::CPstWriterStore() = default;
CPstWriterStore::~CPstWriterStore() = default;

bool CPstWriterStore::OpenStore(const QString& folder, const QString& fileName, const QString&, const QString&, quint8,
                                QString* reason)
{
    // A closed store may be replaced; only one that is still open blocks a new OpenStore.
    if (m_store && m_store->IsOpen()) {
        *reason = QStringLiteral("A store is already open");
        return false;
    }
    // The store goes into the folder it was asked for, under a name of that folder.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".") ||
        fileName == QLatin1String("..")) {
        *reason = QStringLiteral("The store's name is not a file name of its folder: ") + fileName;
        return false;
    }
    if (!QDir(folder).exists()) {
        *reason = QStringLiteral("No such destination folder: ") + folder;
        return false;
    }
    m_store = std::make_unique<CPstStore>();
    const QString path = QDir(folder).filePath(fileName);
    // The store's display name is the file name without its last suffix, so mail.pst gives mail.
    if (!m_store->Create(path, QFileInfo(fileName).completeBaseName())) {
        *reason = m_store->ErrorString();
        return false;
    }
    return true;
}

bool CPstWriterStore::SelectFolder(const QString& folderPath, int kind, QString* reason)
{
    if (!m_store || !m_store->SelectFolder(folderPath, kind)) {
        *reason = m_store ? m_store->ErrorString() : QStringLiteral("No store is open");
        return false;
    }
    return true;
}

bool CPstWriterStore::SaveItem(const CWriterMessage& message, const CWriterStatus& status, QString* reason)
{
    // Only these status fields reach the store, and the message goes as its raw bytes.
    PstItemStatus item;
    item.type = status.Type;
    item.messageClass = status.MessageClass;
    item.subject = status.Subject;
    item.itemTime = status.ItemTime;
    item.readState = status.ReadState;
    item.priority = status.Priority;
    item.text = status.Text;
    if (!m_store || !m_store->SaveItem(message.Raw, item)) {
        *reason = m_store ? m_store->ErrorString() : QStringLiteral("No store is open");
        return false;
    }
    return true;
}

qint64 CPstWriterStore::Size() const
{
    // Zero until a store has been created.
    return m_store ? qint64(m_store->FileSize()) : 0;
}

void CPstWriterStore::Close()
{
    if (m_store)
        m_store->Close();
}
