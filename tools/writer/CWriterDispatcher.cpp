#include "CWriterDispatcher.h"

#include "CDirUtil.h"
#include "CWriterConversion.h"
#include "CWriterMessage.h"
#include "CWriterStatus.h"
#include "CWriterStore.h"
#include "WriterLinkProtocol.h"
#include "WriterLog.h"

#include <QtEndian>

#include "TempFolder.h"

using namespace WriterLink;

namespace {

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

QByteArray StoreSizeReply(qint64 size)
{
    QByteArray payload(kReplyStoreSizeSize, '\0');
    qToLittleEndian<qint64>(size, payload.data());
    return EncodeFrame(kReplyStoreSize, payload);
}

} // namespace

CWriterDispatcher::CWriterDispatcher(std::unique_ptr<CWriterStore> store, const QString& statusFolder)
    : m_store(std::move(store)),
      m_statusFile(CDirUtil::FilePath(statusFolder, QString::fromLatin1(kWriterStatusFileName)))
{
}

CWriterDispatcher::~CWriterDispatcher()
{
    Finish();
}

void CWriterDispatcher::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_store->Close();
}

QList<QByteArray> CWriterDispatcher::Handle(quint32 number, const QByteArray& payload)
{
    if (number == kClose) {
        Finish();
        return {};
    }
    QList<QByteArray> frames;
    QString reason;
    bool done = false;
    const int expected = RecordSize(number);
    if (m_finished)
        reason = QStringLiteral("The writer has been closed");
    else if (expected < 0)
        reason = QStringLiteral("Unknown command %1").arg(number);
    else if (payload.size() != expected)
        reason = QStringLiteral("The record of command %1 has %2 bytes, not %3")
                     .arg(number)
                     .arg(payload.size())
                     .arg(expected);
    else if (number == kOpenStore)
        done = OpenStore(payload, &reason);
    else if (number == kSelectFolder)
        done = SelectFolder(payload, &reason);
    else
        done = SaveItem(payload, frames, &reason);
    if (!done)
        qCDebug(lcWriter) << "command" << number << "failed:" << reason;
    frames.append(EncodeFrame(kAnswer, AnswerPayload(done, done ? QString() : reason)));
    return frames;
}

bool CWriterDispatcher::OpenStore(const QByteArray& record, QString* reason)
{
    return m_store->OpenStore(GetText(record, OpenStore::kFolderOffset, OpenStore::kFolderUnits),
                              GetText(record, OpenStore::kFileNameOffset, OpenStore::kFileNameUnits),
                              GetText(record, OpenStore::kThirdOffset, OpenStore::kThirdUnits),
                              GetText(record, OpenStore::kFourthOffset, OpenStore::kFourthUnits),
                              quint8(record.at(OpenStore::kFlagOffset)), reason);
}

bool CWriterDispatcher::SelectFolder(const QByteArray& record, QString* reason)
{
    return m_store->SelectFolder(GetText(record, SelectFolder::kPathOffset, SelectFolder::kPathUnits),
                                 int(GetUInt32(record, SelectFolder::kKindOffset)), reason);
}

bool CWriterDispatcher::SaveItem(const QByteArray& record, QList<QByteArray>& replies, QString* reason)
{
    const QString folder = GetText(record, SaveItem::kFolderOffset, SaveItem::kFolderUnits);
    const QString target = GetText(record, SaveItem::kTargetOffset, SaveItem::kTargetUnits);
    const int format = int(GetUInt32(record, SaveItem::kFormatOffset));
    if (folder.isEmpty()) {
        *reason = QStringLiteral("The save-item record names no conversion folder");
        return false;
    }
    if (target.isEmpty())
        return StoreItem(folder, replies, reason);
    return CWriterConversion::Convert(folder, m_statusFile, target, format, reason);
}

// The one place that stores an item and reports the store's size and names.
bool CWriterDispatcher::StoreItem(const QString& conversionFolder, QList<QByteArray>& replies, QString* reason)
{
    CWriterStatus status;
    if (!status.Load(m_statusFile, reason))
        return false;
    const std::unique_ptr<CWriterMessage> message = CWriterConversion::ReadMessage(conversionFolder, reason);
    if (!message || !m_store->SaveItem(*message, status, reason))
        return false;
    replies.append(StoreSizeReply(m_store->Size()));
    const QPair<QString, QString> names = m_store->StoredItemNames();
    if (!names.first.isEmpty() || !names.second.isEmpty()) {
        QByteArray payload(kReplyNamesSize, '\0');
        PutText(payload, Names::kFirstOffset, Names::kFirstUnits, names.first.left(Names::kFirstUnits - 1));
        PutText(payload, Names::kSecondOffset, Names::kSecondUnits, names.second.left(Names::kSecondUnits - 1));
        replies.append(EncodeFrame(kReplyNames, payload));
    }
    return true;
}
