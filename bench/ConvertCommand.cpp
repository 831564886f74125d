// olm-bench convert ARCHIVE OUTDIR [--format msg,txt,rtf,doc,html,mhtml,eml] [--writer]: turns
// every mail of the archive into its message as an export does (the message copied into a
// conversion folder, the status record written beside it), then converts it into
// OUTDIR/<n>.<format>: with the writer's converters in this process, or with --writer through
// the writer program beside olm-bench, one save-item command over its socket per file. Prints
// one line per format; the figure is messages per second, the conversions alone timed.
#include "BenchSupport.h"

#include "CMemoryGrid.h"
#include "CMemoryListView.h"
#include "CMemoryPreview.h"
#include "CWriterConversion.h"
#include "ItemGridRow.h"
#include "TempFolder.h"
#include "WriterLinkProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <QUuid>

#include <cstdio>
#include <map>

namespace {

constexpr int kMessageListColumns = 12;

struct Format
{
    const char* name;
    int code;
    const char* suffix;
};

constexpr Format kFormats[] = {
    {"msg", WriterFormat::kMsg, "msg"}, {"txt", WriterFormat::kTxt, "txt"},    {"rtf", WriterFormat::kRtf, "rtf"},
    {"doc", WriterFormat::kDoc, "doc"}, {"html", WriterFormat::kHtml, "HTML"}, {"mhtml", WriterFormat::kMhtml, "mht"},
    {"eml", WriterFormat::kEml, "eml"},
};

struct Tally
{
    qint64 messages = 0;
    qint64 failures = 0;
    qint64 bytes = 0;
    qint64 nanoseconds = 0;
};

bool ParseFormats(const QString& list, QList<Format>& formats)
{
    for (const QString& name : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto found = std::find_if(std::begin(kFormats), std::end(kFormats),
                                        [&name](const Format& f) { return name == QLatin1String(f.name); });
        if (found == std::end(kFormats))
            return false;
        formats.append(*found);
    }
    return !formats.isEmpty();
}

// The writer program beside olm-bench, driven over its socket as the viewer's link does.
class WriterSession
{
public:
    ~WriterSession()
    {
        if (m_socket.state() == QLocalSocket::ConnectedState) {
            m_socket.write(WriterLink::EncodeFrame(WriterLink::kClose, QByteArray()));
            m_socket.waitForBytesWritten(5000);
        }
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(10000))
            m_process.kill();
    }

    bool Start()
    {
        const QString title = QStringLiteral("<GUID>") + QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        m_process.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + WriterLink::WriterProgramName(),
                        {title});
        if (!m_process.waitForStarted(10000))
            return false;
        for (int attempt = 0; attempt < 200; ++attempt) {
            m_socket.connectToServer(WriterLink::WriterSocketPath(title));
            if (m_socket.waitForConnected(1000))
                return true;
            QThread::msleep(25);
        }
        return false;
    }

    bool Save(const QString& folder, const QString& target, int format, QString* reason)
    {
        QByteArray record(WriterLink::kSaveItemSize, '\0');
        WriterLink::PutText(record, WriterLink::SaveItem::kFolderOffset, WriterLink::SaveItem::kFolderUnits, folder);
        WriterLink::PutText(record, WriterLink::SaveItem::kTargetOffset, WriterLink::SaveItem::kTargetUnits, target);
        WriterLink::PutUInt32(record, WriterLink::SaveItem::kFormatOffset, quint32(format));
        m_socket.write(WriterLink::EncodeFrame(WriterLink::kSaveItem, record));
        for (;;) {
            quint32 number = 0;
            QByteArray payload;
            const int taken = WriterLink::TakeFrame(m_buffer, number, payload);
            if (taken < 0 || (taken == 0 && !m_socket.waitForReadyRead(60000))) {
                *reason = QStringLiteral("the writer program does not answer");
                return false;
            }
            if (taken == 0) {
                m_buffer += m_socket.readAll();
                continue;
            }
            bool done = false;
            if (number == WriterLink::kAnswer && WriterLink::ReadAnswer(payload, done, *reason))
                return done;
        }
    }

private:
    QProcess m_process;
    QLocalSocket m_socket;
    QByteArray m_buffer;
};

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int RunConvert(const QStringList& args)
{
    QList<Format> formats;
    QStringList rest = args;
    const bool throughWriter = rest.removeAll(QStringLiteral("--writer")) > 0;
    const qsizetype option = rest.indexOf(QStringLiteral("--format"));
    if (option >= 0 && option + 1 < rest.size()) {
        if (!ParseFormats(rest[option + 1], formats))
            rest.clear();
        rest.remove(option, 2);
    } else {
        formats = QList<Format>(std::begin(kFormats), std::end(kFormats));
    }
    if (rest.size() != 2) {
        std::fprintf(stderr,
                     "usage: olm-bench convert ARCHIVE OUTDIR [--format msg,txt,rtf,doc,html,mhtml,eml] [--writer]\n");
        return 2;
    }
    BenchArchive archive;
    if (const int failed = OpenArchiveArgument(rest.mid(0, 1), "convert", archive))
        return failed;
    const QDir out(rest[1]);
    const QString conversion = out.filePath(QStringLiteral(".conversion"));
    if (!QDir().mkpath(conversion)) {
        std::fprintf(stderr, "olm-bench: cannot create %s\n", qPrintable(conversion));
        return 1;
    }
    WriterSession writer;
    if (throughWriter && !writer.Start()) {
        std::fprintf(stderr, "olm-bench: the writer program beside olm-bench does not start\n");
        return 1;
    }
    const QString statusPath = GetAppTempFolder() + QString::fromLatin1(kWriterStatusFileName);
    const QString messagePath = conversion + QLatin1Char('/') + CWriterConversion::ConversionFileName();

    COlmEngine& engine = archive.Engine();
    engine.ScanSignatures();
    CMemoryListView view;
    CMemoryPreview preview;
    engine.m_pListView = &view;
    engine.m_pPreview = &preview;
    std::map<int, Tally> tallies;
    qint64 n = 0;
    QElapsedTimer timer;
    for (qsizetype f = 0; f < engine.m_folderKeys.size(); ++f) {
        CMemoryGrid grid(kMessageListColumns);
        engine.ListFolderItems(engine.m_folderKeys[f], &grid, false, nullptr);
        engine.m_pListGrid = &grid;
        for (int row = 0; row < grid.RowCount(); ++row) {
            if (grid.Text(row, kCellFolderName) != engine.m_folderPaths[f])
                continue;
            const auto location = engine.ItemLocationOfRow(grid.Row(row));
            const QString eml = location ? engine.OpenItem(0, *location) : QString();
            const QString status = engine.m_status.Format();
            QFile::remove(messagePath);
            if (eml.isEmpty() || !QFile::copy(eml, messagePath) ||
                !WriteBytes(statusPath, QByteArray(reinterpret_cast<const char*>(status.utf16()), status.size() * 2)))
                continue;
            ++n;
            for (const Format& format : formats) {
                const QString target = out.filePath(QStringLiteral("%1.").arg(n) + QLatin1String(format.suffix));
                Tally& tally = tallies[format.code];
                QString reason;
                timer.start();
                const bool done =
                    throughWriter ? writer.Save(conversion, target, format.code, &reason)
                                  : CWriterConversion::Convert(conversion, statusPath, target, format.code, &reason);
                tally.nanoseconds += timer.nsecsElapsed();
                if (!done) {
                    ++tally.failures;
                    JsonLine().Add("n", n).Add("format", QLatin1String(format.name)).Add("error", reason).Print();
                    continue;
                }
                ++tally.messages;
                tally.bytes += QFileInfo(target).size();
            }
        }
        engine.m_pListGrid = nullptr;
    }
    engine.m_pListView = nullptr;
    engine.m_pPreview = nullptr;
    for (const Format& format : formats) {
        const Tally& tally = tallies[format.code];
        const double seconds = double(tally.nanoseconds) / 1e9;
        JsonLine()
            .Add("format", QLatin1String(format.name))
            .Add("road", throughWriter ? QStringLiteral("writer program") : QStringLiteral("converters"))
            .Add("messages", tally.messages)
            .Add("failures", tally.failures)
            .Add("bytes", tally.bytes)
            .Add("seconds", seconds)
            .Add("messages_per_s", PerSecond(tally.messages, seconds))
            .Print();
    }
    return 0;
}
