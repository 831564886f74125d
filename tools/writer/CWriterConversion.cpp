/*
 * Turns one message from a conversion folder into a single output file. Convert checks the format
 * and the status file, then reads the message. A message above LargeDataThreshold stays in its
 * file, and one above kMaxMessageFileSize is refused. It then copies the message as EML, streams
 * an MSG from a file-backed message, or renders the output in memory. Every output is first
 * written to a ".part" file beside the target and then renamed over it.
 */
#include "CWriterConversion.h"

#include "CDirUtil.h"
#include "CMsgFileWriter.h"
#include "CWriterMessage.h"
#include "DocumentFormats.h"
#include "LargeDataThreshold.h"
#include "MhtmlDocument.h"
#include "WriterLinkProtocol.h"
#include "WriterLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace {

// It always returns false so callers can write `return Fail(...)`. The reason is set only when a
// pointer is given, but the debug line is logged either way.
bool Fail(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    qCDebug(lcWriter) << text;
    return false;
}

QString MegabytesText(qint64 bytes)
{
    // The figure is in binary megabytes with one decimal, so 3,145,728 bytes gives "3.0 MiB".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MiB");
}

// Copies what remains of one device into another, a block at a time.
bool CopyDevice(QIODevice& in, QIODevice& out)
{
    constexpr qint64 kBlock = 1024 * 1024;
    for (;;) {
        // An empty read means either the end or a read error, and atEnd tells them apart, so only
        // a true end counts as success. A short write fails at once.
        const QByteArray block = in.read(kBlock);
        if (block.isEmpty())
            return in.atEnd();
        if (out.write(block) != block.size())
            return false;
    }
}

// A new part file beside the target with what `write` puts into it; a part that was not written
// whole goes. A refusal of `write` keeps the reason it gave.
bool WritePartFile(const QString& partPath, const QString& targetPath, const std::function<bool(QIODevice&)>& write,
                   QString* reason)
{
    // Any part file left from an earlier run is removed first, because NewOnly refuses to open an
    // existing file.
    QFile::remove(partPath);
    QFile file(partPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Fail(reason,
                    QStringLiteral("The target file cannot be written: %1: %2").arg(targetPath, file.errorString()));
    // The error and its text are taken before close, which flushes again and can fail on its own.
    // Success needs both `write` and the after-close state to be clean.
    const bool written = write(file) && file.flush();
    const bool ioFailed = file.error() != QFileDevice::NoError;
    const QString error = file.errorString();
    file.close();
    if (written && file.error() == QFileDevice::NoError)
        return true;
    file.remove();
    // When `write` refused without an I/O error and had already set a reason, such as the MSG
    // writer's size reason, that reason is kept. Otherwise the generic "not written whole" text
    // with the device error replaces it.
    if (ioFailed || !reason || reason->isEmpty())
        return Fail(reason,
                    QStringLiteral("The target file could not be written whole: %1: %2").arg(targetPath, error));
    return false;
}

QString TooLargeReason(qint64 size)
{
    return QStringLiteral("The item's message is %1, more than the %2 the writer program takes for one item")
        .arg(MegabytesText(size), MegabytesText(CWriterConversion::kMaxMessageFileSize));
}

// A test hook, off unless the variable is set: with the part file written and the target not yet
// in place, the writer says so on its standard output and goes on once a line (or the end) comes
// on its standard input, so a test can end it in the middle of a write. What is written is the
// same either way.
void PauseBeforeTargetWhenTested(const QString& partPath)
{
    if (!qEnvironmentVariableIsSet("OLM_WRITER_TEST_PAUSE"))
        return;
    std::printf("paused %s\n", QFile::encodeName(partPath).constData());
    std::fflush(stdout);
    char line[16];
    // Only one line of at most 15 characters is read; the rest of a longer line stays on standard
    // input.
    const bool told = std::fgets(line, sizeof line, stdin) != nullptr;
    qCDebug(lcWriter) << "the test pause ends" << (told ? "as told" : "with the end of the input");
}

} // namespace

bool CWriterConversion::IsConversionFormat(int format)
{
    // These are the same formats Render handles. Convert rejects any other value before it reads a
    // file.
    switch (format) {
    case WriterLink::Format::kTxt:
    case WriterLink::Format::kRtf:
    case WriterLink::Format::kDoc:
    case WriterLink::Format::kHtml:
    case WriterLink::Format::kMsg:
    case WriterLink::Format::kMhtml:
    case WriterLink::Format::kEml:
        return true;
    default:
        return false;
    }
}

bool CWriterConversion::ReadMessageFile(const QString& conversionFolder, CByteSource& message, QString* reason)
{
    const QString path = CDirUtil::FilePath(conversionFolder, WriterLink::ConversionFileName());
    const QFileInfo info(path);
    // A file over the limit is refused before any read. Above LargeDataThreshold the source only
    // refers to the file, so later steps stream it instead of loading it.
    if (info.isFile() && info.size() > kMaxMessageFileSize)
        return Fail(reason, TooLargeReason(info.size()));
    if (info.isFile() && info.size() > LargeDataThreshold()) {
        message = CByteSource::FromFile(path);
        return true;
    }
    int code = 0;
    QByteArray bytes;
    // Smaller files, and paths QFileInfo does not see as a regular file, are read whole under the
    // same limit. EFBIG is reported as too large, with the size taken afresh. Any other code
    // becomes the system's text for it.
    if (CDirUtil::ReadWholeFile(path, kMaxMessageFileSize, bytes, &code)) {
        message = std::move(bytes);
        return true;
    }
    if (code == EFBIG)
        return Fail(reason, TooLargeReason(QFileInfo(path).size()));
    return Fail(reason, QStringLiteral("The conversion file cannot be read: %1: %2").arg(path, qt_error_string(code)));
}

std::unique_ptr<CWriterMessage> CWriterConversion::ReadMessage(const QString& conversionFolder, QString* reason)
{
    CByteSource message;
    if (!ReadMessageFile(conversionFolder, message, reason))
        return nullptr;
    // ReadMessage applies the same size rules as Convert before parsing.
    return CWriterMessage::Parse(message, reason);
}

QByteArray CWriterConversion::Render(int format, const CWriterMessage& message, const WriterLink::StatusRecord& status,
                                     QString* reason)
{
    // kDoc yields the same RTF bytes as kRtf, and kEml returns the raw message unchanged. Only the
    // MSG case can set a reason of its own; callers treat an empty result as failure.
    switch (format) {
    case WriterLink::Format::kTxt:
        return MakeTextDocument(message, status);
    case WriterLink::Format::kRtf:
    case WriterLink::Format::kDoc:
        return MakeRtfDocument(message, status);
    case WriterLink::Format::kHtml:
        return MakeHtmlPage(message, status, true);
    case WriterLink::Format::kMhtml:
        return MakeMhtmlDocument(message, status);
    case WriterLink::Format::kMsg:
        return CMsgFileWriter::Build(message, status, reason);
    case WriterLink::Format::kEml:
        return message.Raw.ReadAll();
    default:
        Fail(reason, QStringLiteral("Unknown output format %1").arg(format));
        return QByteArray();
    }
}

bool CWriterConversion::Convert(const QString& conversionFolder, const QString& statusFile, const QString& targetPath,
                                int format, QString* reason)
{
    if (!IsConversionFormat(format))
        return Fail(reason, QStringLiteral("Unknown output format %1").arg(format));
    // The status file is read before the message, so a broken status is reported without touching
    // the conversion folder.
    const WriterLink::StatusReading status = WriterLink::ReadStatusFile(statusFile);
    if (!status.read)
        return Fail(reason, status.problem);
    CByteSource raw;
    if (!ReadMessageFile(conversionFolder, raw, reason))
        return false;
    // An EML file is the message as it stands: it only has to be one.
    if (format == WriterLink::Format::kEml) {
        if (!CWriterMessage::IsMessage(raw, reason))
            return false;
        // A message held in memory is written in one go. A file-backed one is opened and copied a
        // block at a time, and a failed open gives a null device, so the copy reports false.
        if (!raw.InFile())
            return WriteWholeFile(targetPath, raw.Bytes(), reason);
        const std::unique_ptr<QIODevice> bytes = raw.Open();
        return WriteWholeFile(
            targetPath, [&bytes](QIODevice& out) { return bytes && CopyDevice(*bytes, out); }, reason);
    }
    const std::unique_ptr<CWriterMessage> message = CWriterMessage::Parse(raw, reason);
    if (!message)
        return false;
    // An MSG file of a large message is written as it is made: a large attachment goes from its
    // file into it.
    if (format == WriterLink::Format::kMsg && raw.InFile())
        return WriteWholeFile(
            targetPath, [&](QIODevice& out) { return CMsgFileWriter::Write(*message, status.record, out, reason); },
            reason);
    // Every other format is rendered whole in memory, and an empty rendering counts as failure.
    const QByteArray bytes = Render(format, *message, status.record, reason);
    if (bytes.isEmpty())
        return false;
    return WriteWholeFile(targetPath, bytes, reason);
}

bool CWriterConversion::IsPlainTargetPath(const QString& targetPath)
{
    // Only absolute paths that do not end in a slash and have no "." or ".." level pass.
    // "/out/a.txt" passes, while "out/a.txt", "/out/" and "/out/../a.txt" do not.
    if (targetPath.isEmpty() || targetPath.endsWith(QLatin1Char('/')) || !QDir::isAbsolutePath(targetPath))
        return false;
    for (const QString& level : targetPath.split(QLatin1Char('/'))) {
        if (level == QLatin1String(".") || level == QLatin1String(".."))
            return false;
    }
    return true;
}

bool CWriterConversion::WriteWholeFile(const QString& targetPath, const QByteArray& bytes, QString* reason)
{
    if (!IsPlainTargetPath(targetPath))
        return Fail(reason, QStringLiteral("The target is not a file in the folder it names: %1").arg(targetPath));
    // The part file is the target path plus ".part", so "/out/a.txt" is first written as
    // "/out/a.txt.part".
    const QString partPath = targetPath + QStringLiteral(".part");
    QString error;
    bool created = false;
    // `created` tells whether the part file came into being, which chooses between "could not be
    // written whole" and "cannot be written".
    if (!CDirUtil::WriteNewFile(partPath, bytes, &error, &created)) {
        return Fail(reason, (created ? QStringLiteral("The target file could not be written whole: %1: %2")
                                     : QStringLiteral("The target file cannot be written: %1: %2"))
                                .arg(targetPath, error));
    }
    return PutInPlace(partPath, targetPath, reason);
}

bool CWriterConversion::WriteWholeFile(const QString& targetPath, const std::function<bool(QIODevice&)>& write,
                                       QString* reason)
{
    if (!IsPlainTargetPath(targetPath))
        return Fail(reason, QStringLiteral("The target is not a file in the folder it names: %1").arg(targetPath));
    const QString partPath = targetPath + QStringLiteral(".part");
    // The rename happens only after the part file is complete and closed; a failed write has
    // already removed the part file.
    return WritePartFile(partPath, targetPath, write, reason) && PutInPlace(partPath, targetPath, reason);
}

// rename() replaces an older target in one step; a failed one leaves it as it was.
bool CWriterConversion::PutInPlace(const QString& partPath, const QString& targetPath, QString* reason)
{
    // The test pause falls between the finished part file and the rename, where an interrupted run
    // leaves only the part file.
    PauseBeforeTargetWhenTested(partPath);
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(targetPath).constData()) != 0) {
        // A failed rename removes the part file, so no stale ".part" stays beside the untouched
        // target.
        QFile::remove(partPath);
        return Fail(reason, QStringLiteral("The target file cannot be put in place: %1").arg(targetPath));
    }
    return true;
}
