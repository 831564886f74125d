#include "CWriterConversion.h"

#include "CDirUtil.h"
#include "CMsgFileWriter.h"
#include "CWriterMessage.h"
#include "DocumentFormats.h"
#include "MhtmlDocument.h"
#include "WriterLinkProtocol.h"
#include "WriterLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace {

bool Fail(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    qCDebug(lcWriter) << text;
    return false;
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
    const bool told = std::fgets(line, sizeof line, stdin) != nullptr;
    qCDebug(lcWriter) << "the test pause ends" << (told ? "as told" : "with the end of the input");
}

} // namespace

bool CWriterConversion::IsConversionFormat(int format)
{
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

bool CWriterConversion::ReadMessageFile(const QString& conversionFolder, QByteArray& bytes, QString* reason)
{
    const QString path = CDirUtil::FilePath(conversionFolder, WriterLink::ConversionFileName());
    int code = 0;
    if (CDirUtil::ReadWholeFile(path, kMaxMessageFileSize, bytes, &code))
        return true;
    if (code == EFBIG)
        return Fail(reason, QStringLiteral("The conversion file is too large: %1 bytes").arg(QFileInfo(path).size()));
    return Fail(reason, QStringLiteral("The conversion file cannot be read: %1: %2").arg(path, qt_error_string(code)));
}

std::unique_ptr<CWriterMessage> CWriterConversion::ReadMessage(const QString& conversionFolder, QString* reason)
{
    QByteArray bytes;
    if (!ReadMessageFile(conversionFolder, bytes, reason))
        return nullptr;
    return CWriterMessage::Parse(bytes, reason);
}

QByteArray CWriterConversion::Render(int format, const CWriterMessage& message, const WriterLink::StatusRecord& status,
                                     QString* reason)
{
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
        return message.Raw;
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
    const WriterLink::StatusReading status = WriterLink::ReadStatusFile(statusFile);
    if (!status.read)
        return Fail(reason, status.problem);
    QByteArray raw;
    if (!ReadMessageFile(conversionFolder, raw, reason))
        return false;
    // An EML file is the message as it stands: it only has to be one.
    if (format == WriterLink::Format::kEml)
        return CWriterMessage::IsMessage(raw, reason) && WriteWholeFile(targetPath, raw, reason);
    const std::unique_ptr<CWriterMessage> message = CWriterMessage::Parse(raw, reason);
    if (!message)
        return false;
    const QByteArray bytes = Render(format, *message, status.record, reason);
    if (bytes.isEmpty())
        return false;
    return WriteWholeFile(targetPath, bytes, reason);
}

bool CWriterConversion::IsPlainTargetPath(const QString& targetPath)
{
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
    const QString partPath = targetPath + QStringLiteral(".part");
    QString error;
    bool created = false;
    if (!CDirUtil::WriteNewFile(partPath, bytes, &error, &created)) {
        return Fail(reason, (created ? QStringLiteral("The target file could not be written whole: %1: %2")
                                     : QStringLiteral("The target file cannot be written: %1: %2"))
                                .arg(targetPath, error));
    }
    PauseBeforeTargetWhenTested(partPath);
    // rename() replaces an older target in one step; a failed one leaves it as it was.
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(targetPath).constData()) != 0) {
        QFile::remove(partPath);
        return Fail(reason, QStringLiteral("The target file cannot be put in place: %1").arg(targetPath));
    }
    return true;
}
