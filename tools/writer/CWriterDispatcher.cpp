/*
 * Turns each received frame into the frames to send back. Handle sends a close frame to Finish and
 * every other number through Command, which checks in turn that the writer is still open, that the
 * number is known and that the record has exactly that command's size, before passing it on to
 * OpenStore, SelectFolder or SaveItem. Handle then appends one answer frame after any replies the
 * command added. SaveItem either converts a conversion folder into a target file or, when the
 * record names no target, stores the item. Both use the status file whose path the constructor
 * builds once. After Finish, every command fails.
 */
#include "CWriterDispatcher.h"

#include "CDirUtil.h"
#include "CWriterConversion.h"
#include "CWriterMessage.h"
#include "CWriterStore.h"
#include "WriterLinkProtocol.h"
#include "WriterLog.h"

#include <QtEndian>

using namespace WriterLink;

namespace {

// The exact record size of each command Command accepts; -1 marks any other number. kClose never
// gets here, since Handle deals with it first.
int RecordSize(quint32 number)
{
    switch (number) {
    case kOpenStore:
        return kOpenStoreSize;
    case kSelectFolder:
        return kSelectFolderSize;
    case kSaveItem:
        return kSaveItemSize;
    default:
        return -1;
    }
}

// The size goes as a little-endian 64-bit value at the start of a zeroed payload of
// kReplyStoreSizeSize bytes.
QByteArray StoreSizeReply(qint64 size)
{
    QByteArray payload(kReplyStoreSizeSize, '\0');
    qToLittleEndian<qint64>(size, payload.data());
    return EncodeFrame(kReplyStoreSize, payload);
}

} // namespace

CWriterDispatcher::CWriterDispatcher(std::unique_ptr<CWriterStore> store, const QString& statusFolder)
    : m_store(std::move(store)), m_statusFile(CDirUtil::FilePath(statusFolder, WriterLink::StatusFileName()))
{
}

CWriterDispatcher::~CWriterDispatcher()
{
    Finish();
}

// Both the destructor and the server's End call this, so the flag makes sure the store is closed
// only on the first call.
void CWriterDispatcher::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_store->Close();
}

QList<QByteArray> CWriterDispatcher::Handle(quint32 number, const QByteArray& payload)
{
    // An empty list: nothing at all is sent back for the close frame, not even an answer.
    if (number == kClose) {
        Finish();
        return {};
    }
    QList<QByteArray> frames;
    const WriterResult result = Command(number, payload, frames);
    if (!result.done)
        qCDebug(lcWriter) << "command" << number << "failed:" << result.reason;
    // The answer always comes last, after any replies the command appended, whether it succeeded
    // or failed.
    frames.append(EncodeFrame(kAnswer, AnswerPayload(result.done, result.reason)));
    return frames;
}

WriterResult CWriterDispatcher::Command(quint32 number, const QByteArray& payload, QList<QByteArray>& replies)
{
    const int expected = RecordSize(number);
    // This check comes before the others, so after Finish every frame, even a malformed one, fails
    // with the same reason.
    if (m_finished)
        return WriterResult::Failed(QStringLiteral("The writer has been closed"));
    if (expected < 0)
        return WriterResult::Failed(QStringLiteral("Unknown command %1").arg(number));
    if (payload.size() != expected)
        return WriterResult::Failed(QStringLiteral("The record of command %1 has %2 bytes, not %3")
                                        .arg(number)
                                        .arg(payload.size())
                                        .arg(expected));
    if (number == kOpenStore)
        return OpenStore(payload);
    if (number == kSelectFolder)
        return SelectFolder(payload);
    // Only kSaveItem is left here, because RecordSize knows just three numbers.
    return SaveItem(payload, replies);
}

WriterResult CWriterDispatcher::OpenStore(const QByteArray& record)
{
    return m_store->OpenStore(GetText(record, OpenStore::kFolderOffset, OpenStore::kFolderUnits),
                              GetText(record, OpenStore::kFileNameOffset, OpenStore::kFileNameUnits));
}

WriterResult CWriterDispatcher::SelectFolder(const QByteArray& record)
{
    return m_store->SelectFolder(GetText(record, SelectFolder::kPathOffset, SelectFolder::kPathUnits),
                                 int(GetUInt32(record, SelectFolder::kKindOffset)));
}

WriterResult CWriterDispatcher::SaveItem(const QByteArray& record, QList<QByteArray>& replies)
{
    const QString folder = GetText(record, SaveItem::kFolderOffset, SaveItem::kFolderUnits);
    const QString target = GetText(record, SaveItem::kTargetOffset, SaveItem::kTargetUnits);
    // The format only matters for a conversion; a stored item ignores it.
    const int format = int(GetUInt32(record, SaveItem::kFormatOffset));
    if (folder.isEmpty())
        return WriterResult::Failed(QStringLiteral("The save-item record names no conversion folder"));
    // An empty target means the item goes into the open store rather than into a file of its own.
    if (target.isEmpty())
        return StoreItem(folder, replies);
    QString reason;
    if (!CWriterConversion::Convert(folder, m_statusFile, target, format, &reason))
        return WriterResult::Failed(reason);
    return WriterResult::Done();
}

// The one place that stores an item and reports the store's size and names.
WriterResult CWriterDispatcher::StoreItem(const QString& conversionFolder, QList<QByteArray>& replies)
{
    // The status file is read again for each item, so each save uses the record the viewer wrote
    // last.
    const StatusReading status = ReadStatusFile(m_statusFile);
    if (!status.read)
        return WriterResult::Failed(status.problem);
    QString reason;
    // The store reads the message itself: a large one is read from its file, its parts once.
    CByteSource message;
    // The message must read as MIME before the store sees it; the first step that fails leaves its
    // reason, which is returned.
    if (!CWriterConversion::ReadMessageFile(conversionFolder, message, &reason) ||
        !CWriterMessage::IsMessage(message, &reason))
        return WriterResult::Failed(reason);
    const WriterResult stored = m_store->SaveItem(message, status.record);
    if (!stored.done)
        return stored;
    // The size reply goes out only after a successful save, ahead of the answer Handle adds.
    replies.append(StoreSizeReply(m_store->Size()));
    const QPair<QString, QString> names = m_store->StoredItemNames();
    // Names are sent only when the store reports at least one. Each name is cut to one unit less
    // than its field, so a 64-unit field holds at most 63 characters and at least one zero unit of
    // the payload follows.
    if (!names.first.isEmpty() || !names.second.isEmpty()) {
        QByteArray payload(kReplyNamesSize, '\0');
        PutText(payload, Names::kFirstOffset, Names::kFirstUnits, names.first.left(Names::kFirstUnits - 1));
        PutText(payload, Names::kSecondOffset, Names::kSecondUnits, names.second.left(Names::kSecondUnits - 1));
        replies.append(EncodeFrame(kReplyNames, payload));
    }
    return WriterResult::Done();
}
