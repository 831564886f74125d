/*
 * Stands in for the writer link in tests. Each command is appended to m_calls with its arguments,
 * and a save-item also captures the conversion and status files as they are on disk at that
 * moment. Results come from the public flags, and a save can be split into a send and an await
 * that hands back the stored result.
 */
#include "CMemoryWriterLink.h"

#include "TempFolder.h"

#include <QFile>

#include <utility>

namespace {

// A file that can't be opened reads as empty, so a missing file shows up as an empty capture.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool CMemoryWriterLink::Start(const QString& destinationFolder, const QString& storeName, const QString& third,
                              const QString& fourth, quint8 flag)
{
    m_calls.append({QStringLiteral("Start"), {destinationFolder, storeName, third, fourth}, flag, {}, {}});
    return m_bStartResult;
}

bool CMemoryWriterLink::SelectFolder(const QString& folderPath, int folderKind)
{
    m_calls.append({QStringLiteral("SelectFolder"), {folderPath}, folderKind, {}, {}});
    return m_bSelectResult;
}

bool CMemoryWriterLink::SaveItem(const QString& conversionFolder, const QString& targetPath, int format)
{
    Call call{QStringLiteral("SaveItem"),
              {conversionFolder, targetPath},
              format,
              FileBytes(conversionFolder + QStringLiteral("EmlFile.Eml")),
              FileBytes(GetTempFolderPath() + QString::fromLatin1(kWriterStatusFileName))};
    m_calls.append(call);
    // The callback runs after the call is recorded and before the target is written, so it sees
    // the captured files.
    if (m_onSaveItem)
        m_onSaveItem(call);
    // An empty target, as sent for storing into the open store, writes nothing, and neither does a
    // failed save.
    if (m_bSaveResult && m_bWriteTargets && !targetPath.isEmpty()) {
        QFile target(targetPath);
        if (target.open(QIODevice::WriteOnly | QIODevice::Truncate))
            target.write(call.conversionFile);
    }
    return m_bSaveResult;
}

bool CMemoryWriterLink::SendSaveItem(const QString& conversionFolder, const QString& targetPath, int format)
{
    // The send is always reported as done; the save's own result waits for AwaitSaveItem.
    m_bSentResult = SaveItem(conversionFolder, targetPath, format);
    return true;
}

bool CMemoryWriterLink::AwaitSaveItem()
{
    ++m_nAwaited;
    // Hands back the stored result once; a second await without a new send gets false.
    return std::exchange(m_bSentResult, false);
}

void CMemoryWriterLink::CloseEngine()
{
    m_calls.append({QStringLiteral("CloseEngine"), {}, 0, {}, {}});
}

QList<CMemoryWriterLink::Call> CMemoryWriterLink::Calls(const QString& command) const
{
    QList<Call> found;
    for (const Call& call : m_calls) {
        if (call.command == command)
            found.append(call);
    }
    return found;
}
