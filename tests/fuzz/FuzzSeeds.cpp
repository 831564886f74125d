/*
 * Builds the seed inputs of the fuzz targets, mostly from the fixture builder's small archives and
 * item XML. ItemSeeds is shared by two targets: the item-reader seeds take its XML as it is, and
 * the item-to-message seeds join kind, XML and attachment data with JoinItemInput.
 * WriterInputSeeds opens a built archive in a real COlmEngine, lists each folder into in-memory
 * views, opens every row as a message file and pairs it with the engine's encoded status. The
 * unpack-message seeds are hand-written MIME sources, and the writer-frame seeds are the shared
 * frame streams behind a leading piece byte.
 */
#include "FuzzSeeds.h"

#include "CMemoryFolderTree.h"
#include "CMemoryGrid.h"
#include "CMemoryListView.h"
#include "CMemoryPreview.h"
#include "COlmEngine.h"
#include "FuzzBodies.h"
#include "ItemGridRow.h"
#include "OlmFixtureBuilder.h"
#include "WriterLinkProtocol.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Small archives: the fuzzer mutates them faster, and every kind of entry is still there.
OlmFixtureOptions SmallOptions(OlmFixtureVariant variant, bool embeddedParts)
{
    // Starts from the variant's own options, so only the counts and sizes below change between
    // variants.
    OlmFixtureOptions options = OlmFixtureBuilder::OptionsFor(variant);
    options.messages = 4;
    options.attachments = 3;
    options.attachmentSize = 120;
    options.embeddedParts = embeddedParts;
    return options;
}

// Every item file of the archives in its own file, with the attachments of the mail; the mail
// refers to its attachments by the URLs the item-to-message target gives them.
struct ItemSeed
{
    QString name;
    // The number JoinItemInput gets for the item's kind; the entries below use 0 for mail and
    // categories, 1 contacts, 2 calendar, 3 tasks and 4 notes.
    int kind = 0;
    QByteArray xml;
    QList<QByteArray> attachments;
};

QList<ItemSeed> ItemSeeds()
{
    QList<ItemSeed> items;
    OlmFixtureBuilder builder(SmallOptions(OlmFixtureVariant::RealLayout, true));
    builder.Build();
    for (const OlmFixtureMail& written : builder.Mails()) {
        OlmItemXml::Mail mail = written.mail;
        // Only the first kMaxFuzzAttachments attachments get the target's URLs, and mid keeps only
        // that many data blobs, so URL n and data n stay paired index by index.
        for (qsizetype n = 0; n < mail.attachments.size() && n < kMaxFuzzAttachments; ++n)
            mail.attachments[n].url = FuzzAttachmentUrl(int(n));
        items.append({QStringLiteral("mail-%1").arg(items.size()), 0, OlmItemXml::MailXml(mail),
                      written.attachmentData.mid(0, kMaxFuzzAttachments)});
    }
    OlmItemXml::Mail sample = OlmItemXml::SampleMail();
    for (qsizetype n = 0; n < sample.attachments.size(); ++n)
        sample.attachments[n].url = FuzzAttachmentUrl(int(n));
    items.append({QStringLiteral("mail-sample"), 0, OlmItemXml::MailXml(sample), {QByteArray("attached bytes")}});
    // A mail that carries only its raw source, so the source path of the conversion is seeded too.
    OlmItemXml::Mail source = OlmFixtureBuilder::MailFor(1);
    source.source = QStringLiteral("Subject: raw\r\nFrom: a@example.com\r\n\r\nbody\r\n");
    source.sourceOnly = true;
    items.append({QStringLiteral("mail-source"), 0, OlmItemXml::MailXml(source), {}});
    items.append({QStringLiteral("contacts"), 1, OlmItemXml::ContactsXml(OlmFixtureBuilder::Contacts()), {}});
    items.append({QStringLiteral("contact-sample"), 1, OlmItemXml::ContactsXml({OlmItemXml::SampleContact()}), {}});
    items.append({QStringLiteral("calendar"), 2, OlmItemXml::CalendarXml(OlmFixtureBuilder::Events()), {}});
    items.append({QStringLiteral("event-sample"), 2, OlmItemXml::CalendarXml({OlmItemXml::SampleEvent()}), {}});
    items.append({QStringLiteral("tasks"), 3, OlmItemXml::TasksXml(OlmFixtureBuilder::Tasks()), {}});
    items.append({QStringLiteral("task-sample"), 3, OlmItemXml::TasksXml({OlmItemXml::SampleTask()}), {}});
    items.append({QStringLiteral("notes"), 4, OlmItemXml::NotesXml(OlmFixtureBuilder::Notes()), {}});
    items.append({QStringLiteral("note-sample"), 4, OlmItemXml::NotesXml({OlmItemXml::SampleNote()}), {}});
    items.append({QStringLiteral("categories"),
                  0,
                  OlmItemXml::CategoriesXml({QStringLiteral("Work"), QStringLiteral("Personal")}),
                  {}});
    return items;
}

} // namespace

QList<FuzzInput> OpenArchiveSeeds()
{
    QList<FuzzInput> seeds;
    for (OlmFixtureVariant variant : OlmFixtureBuilder::AllVariants()) {
        const QString name = OlmFixtureBuilder::VariantName(variant);
        // Two archives per variant, without and with embedded parts, named after the variant as in
        // "<name>.olm" and "<name>-embedded.olm".
        seeds.append({name + QStringLiteral(".olm"), OlmFixtureBuilder(SmallOptions(variant, false)).Build()});
        seeds.append({name + QStringLiteral("-embedded.olm"), OlmFixtureBuilder(SmallOptions(variant, true)).Build()});
    }
    return seeds;
}

QList<FuzzInput> ItemReaderSeeds()
{
    QList<FuzzInput> seeds;
    for (const ItemSeed& item : ItemSeeds())
        seeds.append({item.name + QStringLiteral(".xml"), item.xml});
    return seeds;
}

QList<FuzzInput> ItemToMessageSeeds()
{
    QList<FuzzInput> seeds;
    for (const ItemSeed& item : ItemSeeds())
        seeds.append({item.name + QStringLiteral(".item"), JoinItemInput(item.kind, item.xml, item.attachments)});
    return seeds;
}

QList<FuzzInput> UnpackMessageSeeds()
{
    // An image kept as bytes and re-encoded below as the base64 body of the related part the HTML
    // refers to by cid.
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC");
    QList<FuzzInput> seeds;
    seeds.append({QStringLiteral("related.eml"),
                  "From: a@example.com\r\nSubject: s\r\nContent-Type: multipart/related; boundary=r\r\n\r\n"
                  "--r\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<!DOCTYPE html><img src=\"cid:i@x\">"
                  "<a href=\"http://example.com/\">x</a>\r\n"
                  "--r\r\nContent-Type: image/png; name=a.png\r\nContent-ID: <i@x>\r\n"
                  "Content-Transfer-Encoding: base64\r\n\r\n" +
                      png.toBase64() + "\r\n--r--\r\n"});
    // Nested multipart with a quoted-printable Latin-1 body, an encoded-word name, an RFC 2231
    // filename and an attached message.
    seeds.append({QStringLiteral("mixed.eml"),
                  "Subject: m\r\nContent-Type: multipart/mixed; boundary=m\r\n\r\n"
                  "--m\r\nContent-Type: multipart/alternative; boundary=a\r\n\r\n"
                  "--a\r\nContent-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: "
                  "quoted-printable\r\n\r\nK=F6ln\r\n--a\r\nContent-Type: text/html\r\n\r\n<p>x</p>\r\n--a--\r\n"
                  "--m\r\nContent-Type: application/pdf; name=\"=?utf-8?q?r=C3=A9sum=C3=A9.pdf?=\"\r\n"
                  "Content-Disposition: attachment; filename*=utf-8''r%C3%A9sum%C3%A9.pdf\r\n"
                  "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0xLg==\r\n"
                  "--m\r\nContent-Type: message/rfc822\r\n\r\nSubject: inner\r\n\r\ninner\r\n--m--\r\n"});
    // Every line of this message ends in a bare CR, to seed line-ending handling.
    seeds.append({QStringLiteral("signed-cr.eml"),
                  "From: s@example.com\rSubject: signed\rMIME-Version: 1.0\r"
                  "Content-Type: multipart/signed; protocol=\"application/pkcs7-signature\"; micalg=sha-256; "
                  "boundary=\"sig\"\r\r--sig\rContent-Type: text/plain\r\rsigned text\r"
                  "--sig\rContent-Type: application/pkcs7-signature; name=smime.p7s\r"
                  "Content-Transfer-Encoding: base64\r\rAAECAw==\r--sig--\r"});
    seeds.append({QStringLiteral("encrypted.eml"),
                  "Content-Type: multipart/encrypted; protocol=\"application/pgp-encrypted\"; boundary=e\r\n\r\n"
                  "--e\r\nContent-Type: application/pgp-encrypted\r\n\r\nVersion: 1\r\n"
                  "--e\r\nContent-Type: application/octet-stream\r\n\r\n-----BEGIN PGP MESSAGE-----\r\n--e--\r\n"});
    // Single-part text holding markup and an ampersand that must stay literal text.
    seeds.append({QStringLiteral("plain.eml"), "Subject: p\r\n\r\n<b>literal</b> & text\r\n"});
    return seeds;
}

QList<FuzzInput> WriterFramesSeeds()
{
    QList<FuzzInput> seeds;
    const QList<QByteArray> streams = WriterFrameStreams();
    for (qsizetype n = 0; n < streams.size(); ++n) {
        // Each stream is seeded three times behind a piece byte of 0, 6 and 255, which
        // FuzzWriterFrames turns into pieces of 1, 7 and 256 bytes; names read like
        // stream-1-255.frames.
        for (const char piece : {'\x00', '\x06', '\xff'})
            seeds.append({QStringLiteral("stream-%1-%2.frames").arg(n).arg(int(quint8(piece))), piece + streams[n]});
    }
    return seeds;
}

QList<FuzzInput> WriterInputSeeds()
{
    QList<FuzzInput> seeds;
    // The temporary folder and everything the engine writes under work/ are removed when this
    // function returns.
    QTemporaryDir folder;
    const QString archive = folder.filePath(QStringLiteral("seeds.olm"));
    // Any failure to build or open the archive ends with the seeds gathered so far rather than an
    // error.
    if (!OlmFixtureBuilder(SmallOptions(OlmFixtureVariant::RealLayout, true)).WriteTo(archive))
        return seeds;
    COlmEngine engine(folder.filePath(QStringLiteral("work/")));
    CMemoryFolderTree tree;
    if (!engine.OpenArchive(archive) || !engine.ScanArchive(&tree, true))
        return seeds;
    CMemoryListView view;
    CMemoryPreview preview;
    // The engine's pointers are set to these stack objects and cleared again before the function
    // returns, while the objects still exist.
    engine.m_pListView = &view;
    engine.Hooks().preview = &preview;
    for (qsizetype f = 0; f < engine.m_folderKeys.size(); ++f) {
        // A fresh grid per folder, which the engine also sees as its list grid while that folder's
        // rows are opened.
        CMemoryGrid grid(12);
        engine.ListFolderItems(engine.m_folderKeys[f], &grid, false, nullptr);
        engine.m_pListGrid = &grid;
        for (int row = 0; row < grid.RowCount(); ++row) {
            const auto location = engine.ItemLocationOfRow(grid.Row(row));
            // Rows without an item location, or whose message file cannot be read, give no seed.
            const QString eml = location ? engine.OpenItem(0, *location) : QString();
            QFile file(eml);
            if (eml.isEmpty() || !file.open(QIODevice::ReadOnly))
                continue;
            // Encoded after OpenItem, so each seed carries the status as it stands after that item
            // was opened.
            const QByteArray statusFile = WriterLink::EncodeStatus(engine.m_status);
            seeds.append(
                {QStringLiteral("item-%1.writer").arg(seeds.size()), JoinWriterInput(statusFile, file.readAll())});
        }
        engine.m_pListGrid = nullptr;
    }
    engine.m_pListView = nullptr;
    engine.Hooks().preview = nullptr;
    return seeds;
}
