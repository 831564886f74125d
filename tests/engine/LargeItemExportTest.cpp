// Items with large parts take the streamed road: attachments, bodies and messages go through
// files instead of memory. With a small threshold set through the test hook, small archives take
// that road, and every output must hold the bytes the road in memory gives and report damage the
// same way.
#include "BoundaryNames.h"
#include "CMailStore.h"
#include "CMemoryImapUpload.h"
#include "CMemoryPreview.h"
#include "CMemoryWriterLink.h"
#include "ExportTestSupport.h"
#include "FilesBelow.h"
#include "LargeDataThresholdScope.h"
#include "TempFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>

namespace {

const QString kLargeInbox = QStringLiteral("Local/com.microsoft.__Messages/Inbox/");
const QString kAttachments = kLargeInbox + QStringLiteral("com.microsoft.__Attachments/");

// Below, at and above it lie the attachments of the archive.
constexpr qint64 kThreshold = 4096;

// Random bytes that do not deflate, so a deflated entry is as large as a stored one.
QByteArray RandomBytes(qsizetype size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        out[i] = char(seed >> 24);
    }
    return out;
}

struct Attachment
{
    QString name;
    QString type;
    QByteArray data;
};

// A mail with its attachment entries, and a contact whose notes are larger than the threshold
// (its message is finished through a file).
QList<OlmZipItem> ArchiveItems(const QList<Attachment>& attachments, const QString& body)
{
    OlmItemXml::Mail mail =
        MailFrom(QStringLiteral("Ann Lee"), QStringLiteral("ann@example.com"), QStringLiteral("Large parts Ü"));
    mail.hasHtml = true;
    mail.htmlBody = body;
    mail.body = body;
    QList<OlmZipItem> items;
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        const QString url = kAttachments + QStringLiteral("id@x_%1").arg(i, 4, 10, QLatin1Char('0'));
        mail.attachments.append(
            {attachments[i].name, attachments[i].type, QString(), url, QString(), attachments[i].data.size()});
        items.append({url, attachments[i].data});
    }
    items.prepend({kLargeInbox + QStringLiteral("message_00000.xml"), OlmItemXml::MailXml(mail)});
    OlmItemXml::Contact contact;
    contact.displayName = QStringLiteral("Carl Clark");
    contact.modDate = QStringLiteral("2010-01-05T08:00:00");
    contact.notes = QStringLiteral("Notes line\r\n").repeated(int(kThreshold / 10));
    items.append({QStringLiteral("Local/Address Book/Contacts.xml"), OlmItemXml::ContactsXml({contact})});
    return items;
}

// A body of more than the threshold: line breaks of every kind, letters outside ASCII and a
// character outside the basic plane.
QString LargeBody()
{
    QString body = QStringLiteral("<html><body>");
    for (int i = 0; body.size() <= kThreshold * 2; ++i)
        body += QStringLiteral("<p>Zeile %1 – Grüße 😀</p>%2")
                    .arg(i)
                    .arg(QLatin1String(i % 3 == 0   ? "\r\n"
                                       : i % 3 == 1 ? "\n"
                                                    : "\r"));
    return body + QStringLiteral("</body></html>");
}

QList<Attachment> AttachmentsAroundTheThreshold()
{
    QByteArray message = "From: Dora <dora@example.com>\nSubject: attached\nContent-Type: text/plain\n\n";
    while (message.size() <= kThreshold + 100)
        message += "A line with a bare LF\nand one with a bare CR\rand CR LF\r\n";
    return {
        {QStringLiteral("below.bin"), QStringLiteral("application/octet-stream"), RandomBytes(kThreshold - 1, 1)},
        {QStringLiteral("at.bin"), QStringLiteral("application/octet-stream"), RandomBytes(kThreshold, 2)},
        {QStringLiteral("above.bin"), QStringLiteral("application/octet-stream"), RandomBytes(kThreshold + 1, 3)},
        {QStringLiteral("large.pdf"), QStringLiteral("application/pdf"), "%PDF-1.4\n" + RandomBytes(20000, 4)},
        {QStringLiteral("attached.eml"), QStringLiteral("message/rfc822"), message},
    };
}

// What an output holds, for comparing two runs: every file below a folder by its path there (a
// Maildir's by the order of their contents, as their names are unique), or the messages given
// to a fake; boundaries named.
using Outputs = QMap<QString, QByteArray>;

Outputs OutputFilesBelow(const QString& folder, bool byContent)
{
    Outputs files;
    QList<QByteArray> contents;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = WithBoundariesNamed(file.readAll());
        if (byContent)
            contents << bytes;
        else
            files.insert(QDir(folder).relativeFilePath(path), bytes);
    }
    std::sort(contents.begin(), contents.end());
    for (qsizetype i = 0; i < contents.size(); ++i)
        files.insert(QString::number(i), contents[i]);
    return files;
}

} // namespace

class LargeItemExportTest : public ExportTest
{
protected:
    struct Run
    {
        Outputs outputs;
        QStringList reasons;
        int saved = 0;
        int failed = 0;
        int warned = 0;
    };

    // Exports the archive to every output the engine writes itself, with the threshold.
    Run ExportEverywhere(const QByteArray& archive, qint64 threshold)
    {
        const LargeDataThresholdScope scope(threshold);
        const QString base = PathOf(QStringLiteral("run-%1-%2").arg(threshold).arg(++m_runs));
        Run run;
        const auto note = [&run](const QString& output, const CExportCounts& counts) {
            run.saved += counts.m_nSaved;
            run.failed += counts.m_nFailed;
            run.warned += counts.m_nWarned;
            for (const QString& reason : counts.m_failures)
                run.reasons << output + QStringLiteral(": ") + reason;
        };
        const auto insert = [&run](const QString& output, const Outputs& outputs) {
            for (auto it = outputs.cbegin(); it != outputs.cend(); ++it)
                run.outputs.insert(output + QLatin1Char('/') + it.key(), it.value());
        };
        m_archive = OpenArchiveBytes(archive);

        CExportSetup eml;
        eml.m_settings.m_strOutputFolder = base + QStringLiteral("/eml/");
        note(QStringLiteral("eml"), ExportAll(eml));
        insert(QStringLiteral("eml"), OutputFilesBelow(base + QStringLiteral("/eml"), false));

        CExportSetup mbox;
        mbox.m_settings.m_nOutputTarget = CExportSettings::kTargetMbox;
        mbox.m_strMboxPath = base + QStringLiteral("/out.mbox");
        note(QStringLiteral("mbox"), ExportAll(mbox));
        QFile mboxFile(mbox.m_strMboxPath);
        EXPECT_TRUE(mboxFile.open(QIODevice::ReadOnly));
        run.outputs.insert(QStringLiteral("mbox"), WithBoundariesNamed(mboxFile.readAll()));

        CMailStore store;
        EXPECT_TRUE(store.Open(base + QStringLiteral("/maildir")));
        CExportSetup maildir;
        maildir.m_settings.m_bSingleStore = true;
        maildir.m_storeFolderOf = [folder = store.MakeFolder({})](TreeItem) { return folder; };
        note(QStringLiteral("maildir"), ExportAll(maildir));
        insert(QStringLiteral("maildir"), OutputFilesBelow(base + QStringLiteral("/maildir"), true));

        CMemoryImapUpload imap;
        CExportSetup upload;
        upload.m_pImap = &imap;
        upload.m_settings.m_nSaveType = CExportSettings::kSaveTypeImap;
        note(QStringLiteral("imap"), ExportAll(upload));
        for (qsizetype i = 0; i < imap.m_messages.size(); ++i)
            run.outputs.insert(QStringLiteral("imap/%1").arg(i), WithBoundariesNamed(imap.m_messages[i].second));

        // The writer is handed the conversion file; the fake keeps what it found there.
        CMemoryWriterLink link;
        CExportSetup writer;
        writer.m_pWriterLink = &link;
        writer.m_settings.m_bPstSave = true;
        writer.m_settings.m_bSingleStore = true;
        writer.m_settings.m_strOutputFolder = base + QStringLiteral("/pst/");
        QDir().mkpath(writer.m_settings.m_strOutputFolder);
        note(QStringLiteral("writer"), ExportAll(writer));
        const QList<CMemoryWriterLink::Call> saves = link.Calls(QStringLiteral("SaveItem"));
        for (qsizetype i = 0; i < saves.size(); ++i)
            run.outputs.insert(QStringLiteral("writer/%1").arg(i), WithBoundariesNamed(saves[i].conversionFile));
        m_archive.reset();
        return run;
    }

    // Both roads: everything in memory (the default threshold) and everything above the small one
    // through files, which leaves no file of its own behind.
    void ExpectBothRoadsAlike(const QByteArray& archive)
    {
        const Run inMemory = ExportEverywhere(archive, 0);
        const QStringList temporary = FilesBelow(GetTempFolderPath());
        const Run streamed = ExportEverywhere(archive, kThreshold);
        EXPECT_EQ(FilesBelow(GetTempFolderPath()), temporary);
        EXPECT_EQ(streamed.saved, inMemory.saved);
        EXPECT_EQ(streamed.failed, inMemory.failed);
        EXPECT_EQ(streamed.warned, inMemory.warned);
        EXPECT_EQ(streamed.reasons, inMemory.reasons);
        EXPECT_EQ(streamed.outputs.keys(), inMemory.outputs.keys());
        for (auto it = inMemory.outputs.cbegin(); it != inMemory.outputs.cend(); ++it)
            EXPECT_TRUE(streamed.outputs.value(it.key()) == it.value()) << "differs: " << it.key().toStdString();
    }

    int m_runs = 0;
};

TEST_F(LargeItemExportTest, EveryOutputHoldsTheSameBytesOnBothRoads)
{
    for (OlmZipStyle style : {OlmZipStyle::RealLayout, OlmZipStyle::DeflatedWithSizes}) {
        SCOPED_TRACE(int(style));
        OlmZipOptions options;
        options.style = style;
        QList<OlmZipItem> items = ArchiveItems(AttachmentsAroundTheThreshold(), LargeBody());
        const QByteArray archive = OlmZipWriter::Build(options, items);
        const Run streamed = ExportEverywhere(archive, kThreshold);
        EXPECT_EQ(streamed.failed, 0) << streamed.reasons.join(QLatin1Char('\n')).toStdString();
        ExpectBothRoadsAlike(archive);
    }
}

// Damage in a large attachment's data is kept as far as it can be read and warned of, as in a
// small one; data cut off by the end of the archive likewise.
TEST_F(LargeItemExportTest, ADamagedOrCutOffLargeAttachmentIsReportedAsASmallOneIs)
{
    const QList<Attachment> attachments = {
        {QStringLiteral("damaged.bin"), QStringLiteral("application/octet-stream"), RandomBytes(30000, 7)},
        {QStringLiteral("cut.bin"), QStringLiteral("application/octet-stream"), RandomBytes(30000, 8)},
    };
    for (OlmZipStyle style : {OlmZipStyle::RealLayout, OlmZipStyle::DeflatedWithSizes}) {
        SCOPED_TRACE(int(style));
        OlmZipOptions options;
        options.style = style;
        options.central = OlmCentralDirectory::Missing;
        OlmZipLayout layout;
        QList<OlmZipItem> items = ArchiveItems(attachments, QStringLiteral("<p>short</p>"));
        // The attachment to cut off comes last.
        items.move(items.size() - 2, items.size() - 1);
        QByteArray archive = OlmZipWriter::Build(options, items, &layout);
        for (const OlmFixtureEntry& entry : layout.entries) {
            if (entry.name.endsWith(QLatin1String("_0000")))
                archive.replace(entry.dataOffset + 9000, 4096, QByteArray(4096, '\x5A'));
            if (entry.name.endsWith(QLatin1String("_0001")))
                archive.truncate(entry.dataOffset + 12000);
        }
        const Run streamed = ExportEverywhere(archive, kThreshold);
        EXPECT_GT(streamed.warned, 0);
        EXPECT_TRUE(streamed.reasons.join(QLatin1Char('\n')).contains(QStringLiteral("damaged.bin")))
            << streamed.reasons.join(QLatin1Char('\n')).toStdString();
        ExpectBothRoadsAlike(archive);
    }
}

// The preview builds the same message (and lists the same attachments) on both roads.
TEST_F(LargeItemExportTest, ThePreviewShowsTheSameMessageOnBothRoads)
{
    const QByteArray archive = OlmZipWriter::Build({}, ArchiveItems(AttachmentsAroundTheThreshold(), LargeBody()));
    QByteArray pages[2];
    QStringList attachments[2];
    for (int road = 0; road < 2; ++road) {
        const LargeDataThresholdScope scope(road == 0 ? 0 : kThreshold);
        m_archive = OpenArchiveBytes(archive);
        CMemoryPreview preview;
        Engine().Hooks().preview = &preview;
        const CMemoryGrid& grid = List(QStringLiteral("local\\inbox\\"));
        ASSERT_EQ(grid.RowCount(), 1);
        const std::optional<COlmItemLocation> location = Engine().ItemLocationOfRow(grid.Row(0));
        ASSERT_TRUE(location);
        const QString page = Engine().OpenItem(0, *location);
        Engine().Hooks().preview = nullptr;
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        pages[road] = WithBoundariesNamed(file.readAll());
        attachments[road] = preview.m_attachments;
        m_archive.reset();
    }
    EXPECT_TRUE(pages[1] == pages[0]);
    EXPECT_EQ(attachments[1], attachments[0]);
    EXPECT_EQ(attachments[0].size(), 5);
}
