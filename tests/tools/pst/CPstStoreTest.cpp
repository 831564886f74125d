// Stores written item by item and read back by libpff's bindings and by readpst, with the
// file's own structure (CRCs, signatures, allocation maps) checked after the fact.
#include "CPstStore.h"
#include "PrivateTmpDirTest.h"
#include "PstJudge.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One part of the outer multipart/mixed body, which Mime() writes base64-encoded. It is written as
// an attachment when contentId is empty, and otherwise inline with a Content-ID header that the
// HTML body can refer to.
struct MimeAttachment
{
    // Brace lists may give just a name and data, as in {name, Pattern(...)}; the type then
    // defaults to application/octet-stream and the content ID to empty.
    MimeAttachment(const QString& name_, const QByteArray& data_, const QByteArray& type_ = "application/octet-stream",
                   const QByteArray& contentId_ = {})
        : name(name_), data(data_), type(type_), contentId(contentId_)
    {
    }
    QString name;
    QByteArray data;
    QByteArray type;
    QByteArray contentId; // set: an inline part that the HTML body shows
};

// A test message as plain fields. Mime() turns it into message bytes, and AttachmentTree() turns
// it into the expected attachment summary. The defaults supply a sender, two recipients and a
// plain body, so a test sets only what it checks.
struct MimeMail
{
    QString subject;
    QString from = QStringLiteral("Ann Smith <ann@example.com>");
    QString to = QStringLiteral("Bob Baker <bob@example.com>, carl@example.com");
    QString cc;
    QString body = QStringLiteral("Hello,\r\nthe plain body.\r\n");
    QString html;
    QList<MimeAttachment> attachments;
    // Already-serialised bytes embedded as a message/rfc822 part. Unlike attached, it is not
    // counted by the MimeMail overload of AttachmentTree().
    QByteArray attachedMessage;
    // shared_ptr lets one nested mail be attached to several outer mails, as the attachment test
    // does with inner and other.
    QList<std::shared_ptr<MimeMail>> attached; // serialised after attachedMessage
};

// Wraps base64 text into 76-character lines, each ended by CRLF. For example, 100 bytes encode to
// 136 characters and come out as one 76-character line and one 60-character line. Empty data gives
// an empty result, so an empty attachment has no body lines at all.
QByteArray Base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        out += encoded.mid(at, 76) + "\r\n";
    return out;
}

// Encodes the whole text as a single base64 encoded word, so that non-ASCII subjects survive in
// the header. Nothing is split, so a long subject gives one long header line.
QByteArray EncodedWord(const QString& text)
{
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// Builds the message with the fixed boundaries outer and alt. A multipart/mixed holds, first, a
// multipart/alternative with the plain body and the HTML body when set. Then follows one part per
// attachment, then the raw attachedMessage, then each nested mail serialised by a recursive call.
QByteArray Mime(const MimeMail& mail)
{
    QByteArray out;
    out += "From: " + mail.from.toUtf8() + "\r\n";
    out += "To: " + mail.to.toUtf8() + "\r\n";
    if (!mail.cc.isEmpty())
        out += "Cc: " + mail.cc.toUtf8() + "\r\n";
    out += "Subject: " + EncodedWord(mail.subject) + "\r\n";
    // Every message carries the same fixed Date header, which the delivered-time check reads back.
    // The Message-ID is the MD5 hex of the subject, so mails with equal subjects get equal IDs.
    out += "Date: Fri, 08 Jul 2011 20:45:10 +0000\r\nMessage-ID: <id-" +
           QCryptographicHash::hash(mail.subject.toUtf8(), QCryptographicHash::Md5).toHex() +
           "@example.com>\r\nMIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n";
    out += "--outer\r\nContent-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n";
    out += "--alt\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           Base64Lines(mail.body.toUtf8());
    if (!mail.html.isEmpty()) {
        out += "--alt\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
               Base64Lines(mail.html.toUtf8());
    }
    out += "--alt--\r\n";
    for (const MimeAttachment& a : mail.attachments) {
        // A content ID marks the part inline, matching the cid: reference in the HTML body;
        // without one it is a plain attachment.
        const QByteArray disposition = a.contentId.isEmpty() ? "attachment" : "inline";
        out += "--outer\r\nContent-Type: " + a.type + "\r\nContent-Disposition: " + disposition + "; filename=\"" +
               a.name.toUtf8() + "\"\r\nContent-Transfer-Encoding: base64\r\n";
        if (!a.contentId.isEmpty())
            out += "Content-ID: <" + a.contentId + ">\r\n";
        out += "\r\n" + Base64Lines(a.data);
    }
    // The raw attached message goes before the nested mails, so readers list it right after the
    // files.
    if (!mail.attachedMessage.isEmpty())
        out += "--outer\r\nContent-Type: message/rfc822\r\n\r\n" + mail.attachedMessage + "\r\n";
    for (const std::shared_ptr<MimeMail>& attached : mail.attached)
        out += "--outer\r\nContent-Type: message/rfc822\r\n\r\n" + Mime(*attached) + "\r\n";
    out += "--outer--\r\n";
    return out;
}

// Lists compared as one text, so a failure shows the names.
std::string Joined(const QStringList& list)
{
    return list.join(QLatin1Char('|')).toStdString();
}

// What one list has that the other lacks, and the reverse.
std::string Difference(const QStringList& seen, const QStringList& expected)
{
    // removeOne takes away one copy per match, so duplicates count: a subject seen twice but
    // expected once is listed once under extra.
    QStringList extra = seen, missing = expected;
    for (const QString& s : expected)
        extra.removeOne(s);
    for (const QString& s : seen)
        missing.removeOne(s);
    return "extra: " + Joined(extra) + " missing: " + Joined(missing);
}

// Lower-case hex digest, the same form as the readers' sha256 fields, so the strings compare
// directly.
QString Sha256(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Deterministic bytes from a linear congruential generator. The seed is scrambled into a start
// state, and each byte is bits 16 to 23 of the next state. The same size and seed always rebuild
// the same bytes, so an expected hash can be computed again at any time.
QByteArray Pattern(int size, int seed)
{
    QByteArray data(size, '\0');
    quint32 x = quint32(seed) * 2654435761U + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245U + 12345U;
        data[i] = char(x >> 16);
    }
    return data;
}

// A message's attachments as one line, in a reader's order or not: "name=hash" per file,
// attached messages in brackets with their subject and, when nested, their own attachments.
std::string AttachmentTree(const QJsonObject& message, bool nested = true)
{
    QStringList parts;
    for (const QJsonValue& value : message[QStringLiteral("attachments")].toArray()) {
        const QJsonObject a = value.toObject();
        // An entry with a message key is an attached message. With nested false, only its presence
        // counts; this is for readers whose nested contents are not compared.
        if (!a.contains(QStringLiteral("message")))
            parts << a[QStringLiteral("name")].toString() + QLatin1Char('=') + a[QStringLiteral("sha256")].toString();
        else if (nested)
            parts << QStringLiteral("[%1: %2]")
                         .arg(a[QStringLiteral("subject")].toString(), QString::fromStdString(AttachmentTree(a)));
        else
            parts << QStringLiteral("[message]");
    }
    parts.sort();
    return parts.join(QLatin1Char(' ')).toStdString();
}

// The expected side of the comparison with the JSON overload. It is built from attachments and
// attached only, formatted and sorted the same way, so equal trees give equal strings. Raw
// attachedMessage bytes do not appear in it.
std::string AttachmentTree(const MimeMail& mail, bool nested = true)
{
    QStringList parts;
    for (const MimeAttachment& a : mail.attachments)
        parts << a.name + QLatin1Char('=') + Sha256(a.data);
    for (const std::shared_ptr<MimeMail>& attached : mail.attached) {
        if (nested)
            parts
                << QStringLiteral("[%1: %2]").arg(attached->subject, QString::fromStdString(AttachmentTree(*attached)));
        else
            parts << QStringLiteral("[message]");
    }
    parts.sort();
    return parts.join(QLatin1Char(' ')).toStdString();
}

// The status record the viewer writes for a mail item, received 2011-07-08 20:45:10 UTC.
WriterLink::StatusRecord MailStatus(const QString& subject, int readState, int priority)
{
    WriterLink::StatusRecord status;
    status.ItemTime = 129546315100000000;
    status.Subject = subject;
    // Read state 2 is what the tests expect to be counted as unread and 1 as read. Priority comes
    // back from libpff as the importance value.
    status.ReadState = readState;
    status.Priority = priority;
    return status;
}

// The top folder path as the libpff side reports it. Folders selected by the tests appear beneath
// it, with their backslash-separated names turned into slash-separated paths.
const QString kTop = QStringLiteral("/Top of Personal Folders");

// Each test writes its stores under Base() and judges them through PstJudge's structure check and
// both readers.
class PstStoreTest : public PrivateTmpDirTest
{
protected:
    QString PathOf(const QString& name) const { return Base() + QLatin1Char('/') + name; }

    // Both readers and the structure check agree that the file is whole.
    void ExpectReadable(const QString& path, QJsonObject* pypff = nullptr, QJsonObject* readpst = nullptr)
    {
        // The structure check sets failed when it could not run at all, and lists faults it found
        // under errors. Both must be absent or empty for the file to count as whole.
        const QJsonObject check = PstJudge::Check(path);
        EXPECT_FALSE(check.contains(QStringLiteral("failed")))
            << check[QStringLiteral("failed")].toString().toStdString();
        EXPECT_EQ(check[QStringLiteral("errors")].toArray(), QJsonArray())
            << path.toStdString() << QJsonDocument(check[QStringLiteral("errors")].toArray()).toJson().toStdString();
        const QJsonObject libpff = PstJudge::Pypff(path);
        EXPECT_FALSE(libpff.contains(QStringLiteral("failed")))
            << libpff[QStringLiteral("failed")].toString().toStdString();
        // readpst exports into a sibling .out folder. A missing exit code reads as -1, so a run
        // that never reported fails the check.
        const QJsonObject exported = PstJudge::Readpst(path, path + QStringLiteral(".out"));
        EXPECT_EQ(exported[QStringLiteral("exit")].toInt(-1), 0)
            << exported[QStringLiteral("failed")].toString().toStdString();
        // Results are handed back only when asked for, so callers can inspect folders and messages
        // without running the readers again.
        if (pypff)
            *pypff = libpff;
        if (readpst)
            *readpst = exported;
    }
};

TEST_F(PstStoreTest, AnEmptyStoreHasTheStandardFoldersForBothReaders)
{
    CPstStore store;
    ASSERT_TRUE(store.Create(PathOf(QStringLiteral("empty.pst")), QStringLiteral("Archive")));
    ASSERT_TRUE(store.Close());
    QJsonObject pypff, readpst;
    ExpectReadable(PathOf(QStringLiteral("empty.pst")), &pypff, &readpst);
    // libpff lists the unnamed root as an empty path, followed by the top folder, Deleted Items
    // and Search Root, in that order. readpst instead names the store by the display name given to
    // Create().
    EXPECT_EQ(PstJudge::FolderPaths(pypff),
              (QStringList{QString(), kTop, kTop + QStringLiteral("/Deleted Items"), QStringLiteral("/Search Root")}));
    EXPECT_TRUE(PstJudge::FolderPaths(readpst).contains(QStringLiteral("Archive")));
    EXPECT_TRUE(PstJudge::AllSubjects(pypff).isEmpty());
}

TEST_F(PstStoreTest, AMessageKeepsItsFieldsBodiesAndAttachmentsInBothReaders)
{
    MimeMail inner;
    inner.subject = QStringLiteral("The attached one");
    MimeMail mail;
    mail.subject = QStringLiteral("Grüße aus Köln – 東京 ✓");
    mail.cc = QStringLiteral("Dora Day <dora@example.org>");
    mail.body = QStringLiteral("Plain body with ümlauts\r\nand a second line\r\n");
    mail.html = QStringLiteral("<html><body><p>HTML body with <b>ümlauts</b></p></body></html>");
    // Two files, one of 20000 pattern bytes and one of text, plus the raw attached message; libpff
    // must therefore report exactly three attachments.
    mail.attachments = {{QStringLiteral("report.bin"), Pattern(20000, 1)},
                        {QStringLiteral("notes.txt"), "a small text file", "text/plain"}};
    mail.attachedMessage = Mime(inner);

    CPstStore store;
    ASSERT_TRUE(store.Create(PathOf(QStringLiteral("one.pst")), QStringLiteral("Archive")));
    ASSERT_TRUE(store.SelectFolder(QStringLiteral("Posteingang Ä\\Unterordner Ö"), CPstStore::KindMail));
    // Read state 2 and priority 2: the folder must count the item as unread, and the message must
    // report importance 2.
    ASSERT_TRUE(store.SaveItem(Mime(mail), MailStatus(mail.subject, 2, 2)));
    ASSERT_TRUE(store.Close());

    QJsonObject pypff, readpst;
    ExpectReadable(PathOf(QStringLiteral("one.pst")), &pypff, &readpst);
    const QJsonObject folder = PstJudge::Folder(pypff, kTop + QStringLiteral("/Posteingang Ä/Unterordner Ö"));
    EXPECT_EQ(folder[QStringLiteral("count")].toInt(), 1);
    EXPECT_EQ(folder[QStringLiteral("unread")].toInt(), 1);
    EXPECT_EQ(folder[QStringLiteral("container_class")].toString(), QStringLiteral("IPF.Note"));

    const QJsonObject seen = PstJudge::Message(pypff, mail.subject);
    EXPECT_EQ(seen[QStringLiteral("sender")].toString(), QStringLiteral("Ann Smith"));
    EXPECT_EQ(seen[QStringLiteral("sender_address")].toString(), QStringLiteral("ann@example.com"));
    EXPECT_EQ(seen[QStringLiteral("class")].toString(), QStringLiteral("IPM.Note"));
    EXPECT_EQ(seen[QStringLiteral("importance")].toInt(), 2);
    EXPECT_EQ(seen[QStringLiteral("flags")].toInt() & 0x11, 0x10) << "unread, with attachments";
    EXPECT_EQ(seen[QStringLiteral("body")].toString(), mail.body);
    EXPECT_EQ(seen[QStringLiteral("html")].toString(), mail.html);
    EXPECT_EQ(seen[QStringLiteral("delivered")].toString(), QStringLiteral("2011-07-08T20:45:10"));
    const QJsonArray attachments = seen[QStringLiteral("attachments")].toArray();
    // The attached message comes last, after the files, matching the order in which Mime() writes
    // the parts.
    ASSERT_EQ(attachments.size(), 3);
    EXPECT_EQ(attachments[0][QStringLiteral("sha256")].toString(), Sha256(mail.attachments[0].data));
    EXPECT_EQ(attachments[1][QStringLiteral("sha256")].toString(), Sha256(mail.attachments[1].data));
    EXPECT_TRUE(attachments[2].toObject().contains(QStringLiteral("message")));

    const QJsonObject exported = PstJudge::Message(readpst, mail.subject);
    ASSERT_FALSE(exported.isEmpty()) << QJsonDocument(readpst).toJson().left(2000).toStdString();
    EXPECT_EQ(exported[QStringLiteral("from")].toString(), QStringLiteral("Ann Smith <ann@example.com>"));
    EXPECT_EQ(exported[QStringLiteral("to")].toString(),
              QStringLiteral("Bob Baker <bob@example.com>, carl@example.com"));
    EXPECT_EQ(exported[QStringLiteral("cc")].toString(), mail.cc);
    // readpst gives the body with LF line ends, so the CRLFs in the expected text are turned into
    // LFs before comparing.
    EXPECT_EQ(exported[QStringLiteral("body")].toString(),
              QString(mail.body).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_TRUE(exported[QStringLiteral("html")].toString().contains(QStringLiteral("<b>ümlauts</b>")));
    QStringList hashes;
    for (const QJsonValue& a : exported[QStringLiteral("attachments")].toArray())
        hashes << a[QStringLiteral("sha256")].toString();
    EXPECT_TRUE(hashes.contains(Sha256(mail.attachments[0].data)));
    EXPECT_TRUE(hashes.contains(Sha256(mail.attachments[1].data)));
    // readpst paths start at the store's display name rather than at the top folder.
    const QString folderPath = QStringLiteral("Archive/Posteingang Ä/Unterordner Ö");
    EXPECT_EQ(PstJudge::Folder(readpst, folderPath)[QStringLiteral("messages")].toArray().size(), 1);
}

TEST_F(PstStoreTest, LargeBodiesAndAttachmentsSurviveByteForByte)
{
    // Past one index block of data blocks (1,021 x 8,176 bytes): two levels of index.
    const QByteArray huge = Pattern(9 * 1024 * 1024, 7);
    MimeMail mail;
    mail.subject = QStringLiteral("Large");
    // A 120000-character body, far larger than one data block, checked in both readers by counting
    // its b characters.
    mail.body = QString(120000, QLatin1Char('b')) + QStringLiteral("\r\n");
    mail.attachments = {{QStringLiteral("huge.bin"), huge}, {QStringLiteral("mid.bin"), Pattern(100000, 3)}};
    CPstStore store;
    ASSERT_TRUE(store.Create(PathOf(QStringLiteral("large.pst")), QStringLiteral("Archive")));
    ASSERT_TRUE(store.SelectFolder(QStringLiteral("Inbox"), CPstStore::KindMail));
    ASSERT_TRUE(store.SaveItem(Mime(mail)));
    ASSERT_TRUE(store.Close());
    // The file must be larger than the huge attachment, a first sign that its bytes were written
    // out.
    EXPECT_GT(QFileInfo(PathOf(QStringLiteral("large.pst"))).size(), huge.size());

    QJsonObject pypff, readpst;
    ExpectReadable(PathOf(QStringLiteral("large.pst")), &pypff, &readpst);
    // Both readers must give the full body and the hashes of both attachments; the order of the
    // attachments is not checked.
    for (const QJsonObject& seen : {PstJudge::Message(pypff, mail.subject), PstJudge::Message(readpst, mail.subject)}) {
        EXPECT_EQ(seen[QStringLiteral("body")].toString().count(QLatin1Char('b')), 120000);
        const QJsonArray attachments = seen[QStringLiteral("attachments")].toArray();
        QStringList hashes;
        for (const QJsonValue& a : attachments)
            hashes << a[QStringLiteral("sha256")].toString();
        EXPECT_TRUE(hashes.contains(Sha256(huge)));
        EXPECT_TRUE(hashes.contains(Sha256(mail.attachments[1].data)));
    }
}

TEST_F(PstStoreTest, EveryAttachmentKeepsItsBytesInEveryReader)
{
    // The same logo in many mails (shown inline in every other one), empty files, and attached
    // messages two levels deep that carry files of their own, large ones among them (their bytes
    // live in nodes of their own, as do the long bodies).
    const QByteArray logo = Pattern(1800, 5);
    const QString longBody = QString(6000, QLatin1Char('x')) + QStringLiteral("\r\n");
    auto deepest = std::make_shared<MimeMail>();
    deepest->subject = QStringLiteral("Forwarded twice");
    deepest->body = longBody;
    deepest->attachments = {{QStringLiteral("logo.png"), logo, "image/png"},
                            {QStringLiteral("deep.bin"), Pattern(9000, 8)}};
    auto inner = std::make_shared<MimeMail>();
    inner->subject = QStringLiteral("Forwarded once");
    inner->attachments = {{QStringLiteral("logo.png"), logo, "image/png"},
                          {QStringLiteral("inner.bin"), Pattern(12000, 9)},
                          {QStringLiteral("blank.txt"), {}, "text/plain"}};
    inner->attached = {deepest};
    auto other = std::make_shared<MimeMail>();
    other->subject = QStringLiteral("Another one");
    other->body = longBody;
    other->attachments = {{QStringLiteral("other.bin"), Pattern(7000, 10)}};
    QList<MimeMail> mails;
    for (int i = 0; i < 12; ++i) {
        MimeMail mail;
        mail.subject = QStringLiteral("Logo %1").arg(i);
        // Even-numbered mails mark the logo inline with a content ID and refer to it from the
        // HTML; odd ones attach it plainly. Mails with i%3==0 also get an empty file. Mails 1, 5
        // and 9 (i%4==1) get a long body, an extra file and the two nested mails.
        mail.attachments = {{QStringLiteral("logo.png"), logo, "image/png", i % 2 ? "" : "logo@example.com"}};
        if (i % 2 == 0)
            mail.html = QStringLiteral("<p>Signed <img src=\"cid:logo@example.com\"></p>");
        if (i % 3 == 0)
            mail.attachments.append({QStringLiteral("empty.dat"), QByteArray()});
        if (i % 4 == 1) {
            mail.body = longBody;
            mail.attachments.append({QStringLiteral("outer.bin"), Pattern(5000, i)});
            mail.attached = {inner, other};
        }
        mails << mail;
    }
    const QString path = PathOf(QStringLiteral("attachments.pst"));
    CPstStore store;
    ASSERT_TRUE(store.Create(path, QStringLiteral("Archive")));
    ASSERT_TRUE(store.SelectFolder(QStringLiteral("Inbox"), CPstStore::KindMail));
    for (const MimeMail& mail : mails)
        ASSERT_TRUE(store.SaveItem(Mime(mail)));
    ASSERT_TRUE(store.Close());

    // When PST_KEEP is set, the written file is copied to that path so it can be inspected by
    // hand.
    if (qEnvironmentVariableIsSet("PST_KEEP"))
        QFile::copy(path, qEnvironmentVariable("PST_KEEP"));
    QJsonObject pypff, readpst;
    ExpectReadable(path, &pypff, &readpst);
    // readpst must also stay silent on standard error, not merely exit with 0.
    EXPECT_EQ(readpst[QStringLiteral("stderr")].toString().toStdString(), "");
    const QJsonObject pffexport = PstJudge::Pffexport(path, path + QStringLiteral(".pff"));
    EXPECT_EQ(pffexport[QStringLiteral("exit")].toInt(-1), 0)
        << pffexport[QStringLiteral("failed")].toString().toStdString();
    for (const MimeMail& mail : mails) {
        SCOPED_TRACE(mail.subject.toStdString());
        // libpff is compared without nested contents, while pffexport and readpst are compared
        // with the full nested tree.
        EXPECT_EQ(AttachmentTree(PstJudge::Message(pypff, mail.subject), false), AttachmentTree(mail, false));
        EXPECT_EQ(AttachmentTree(PstJudge::Message(pffexport, mail.subject)), AttachmentTree(mail)) << "pffexport";
        EXPECT_EQ(AttachmentTree(PstJudge::Message(readpst, mail.subject)), AttachmentTree(mail)) << "readpst";
    }
}

TEST_F(PstStoreTest, ManyItemsInSeveralFoldersAreAllFoundWithTheirCounts)
{
    // Enough nodes and blocks for several levels of both B-trees, contents tables whose rows
    // leave the heap, and hierarchy tables rewritten many times.
    const QStringList folders{QStringLiteral("Inbox"), QStringLiteral("Inbox\\Projects"), QStringLiteral("Sent Items")};
    constexpr int kItems = 900;
    CPstStore store;
    ASSERT_TRUE(store.Create(PathOf(QStringLiteral("many.pst")), QStringLiteral("Archive")));
    QStringList subjects;
    for (int i = 0; i < kItems; ++i) {
        // Items rotate over the three folders, so each gets 300. The backslash in Inbox\Projects
        // makes Projects a subfolder of Inbox.
        ASSERT_TRUE(store.SelectFolder(folders[i % folders.size()], CPstStore::KindMail));
        MimeMail mail;
        // Four-digit zero padding makes sorted order equal creation order, so the sorted reader
        // lists compare directly with subjects.
        mail.subject = QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0'));
        if (i % 10 == 0)
            mail.attachments = {{QStringLiteral("a%1.bin").arg(i), Pattern(3000 + i, i)}};
        subjects << mail.subject;
        // Even items get read state 2. Inbox receives i=0,3,6,…, half of them even, so 150 of its
        // 300 items are unread.
        ASSERT_TRUE(store.SaveItem(Mime(mail), MailStatus(mail.subject, i % 2 == 0 ? 2 : 1, 0)));
    }
    EXPECT_EQ(store.ItemCount(), kItems);
    ASSERT_TRUE(store.Close());

    QJsonObject pypff, readpst;
    if (qEnvironmentVariableIsSet("PST_KEEP"))
        QFile::copy(PathOf(QStringLiteral("many.pst")), qEnvironmentVariable("PST_KEEP"));
    ExpectReadable(PathOf(QStringLiteral("many.pst")), &pypff, &readpst);
    // Subjects are sorted before comparing, because each reader walks folders in its own order.
    // Difference names what is extra or missing.
    QStringList seen = PstJudge::AllSubjects(pypff);
    seen.sort();
    EXPECT_EQ(seen, subjects) << Difference(seen, subjects);
    seen = PstJudge::AllSubjects(readpst);
    seen.sort();
    EXPECT_EQ(seen, subjects) << Difference(seen, subjects);
    const QJsonObject inbox = PstJudge::Folder(pypff, kTop + QStringLiteral("/Inbox"));
    EXPECT_EQ(inbox[QStringLiteral("count")].toInt(), kItems / 3);
    EXPECT_EQ(inbox[QStringLiteral("unread")].toInt(), kItems / 3 / 2);
    EXPECT_EQ(inbox[QStringLiteral("messages")].toArray().size(), kItems / 3);
}

TEST_F(PstStoreTest, AContentsTableOverManyHeapPagesGivesEachPageItsFillLevel)
{
    // Long subjects fill a page of the folder's table every few rows, past the first page's map
    // of eight pages into the map pages further on; the structure check reads every level.
    constexpr int kItems = 400;
    CPstStore store;
    ASSERT_TRUE(store.Create(PathOf(QStringLiteral("levels.pst")), QStringLiteral("Archive")));
    ASSERT_TRUE(store.SelectFolder(QStringLiteral("Inbox"), CPstStore::KindMail));
    for (int i = 0; i < kItems; ++i) {
        MimeMail mail;
        // The padding grows from 40 to 239 characters and cycles every 200 items, so rows differ
        // in size and pages fill unevenly.
        mail.subject = QStringLiteral("Level %1 ").arg(i) + QString(40 + i % 200, QLatin1Char('x'));
        ASSERT_TRUE(store.SaveItem(Mime(mail)));
    }
    ASSERT_TRUE(store.Close());
    QJsonObject pypff;
    ExpectReadable(PathOf(QStringLiteral("levels.pst")), &pypff);
    EXPECT_EQ(PstJudge::AllSubjects(pypff).size(), kItems);
}

TEST_F(PstStoreTest, AnExistingFileIsNeverReplaced)
{
    const QString path = PathOf(QStringLiteral("ARCHIVE.PST"));
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    CPstStore first;
    ASSERT_TRUE(first.Create(path, QStringLiteral("Archive")));
    // The existing file is kept: the store takes the name with (1) before the extension. A second
    // store asking for the same name takes (2), since (1) now exists too.
    EXPECT_EQ(QFileInfo(first.Path()).fileName(), QStringLiteral("ARCHIVE(1).PST"));
    CPstStore second;
    ASSERT_TRUE(second.Create(path, QStringLiteral("Archive")));
    EXPECT_EQ(QFileInfo(second.Path()).fileName(), QStringLiteral("ARCHIVE(2).PST"));
    // The original file still holds exactly its own bytes.
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("keep me"));
}

TEST_F(PstStoreTest, KindsGiveTheirContainerClassesAndItemsTheirStatusClass)
{
    CPstStore store;
    ASSERT_TRUE(store.Create(PathOf(QStringLiteral("kinds.pst")), QStringLiteral("Archive")));
    const QList<std::pair<int, QString>> kinds{{CPstStore::KindMail, QStringLiteral("IPF.Note")},
                                               {CPstStore::KindTasks, QStringLiteral("IPF.Task")},
                                               {CPstStore::KindContacts, QStringLiteral("IPF.Contact")},
                                               {CPstStore::KindCalendar, QStringLiteral("IPF.Appointment")},
                                               {CPstStore::KindNotes, QStringLiteral("IPF.StickyNote")},
                                               {CPstStore::KindJournal, QStringLiteral("IPF.Journal")}};
    // One folder per kind, named after its expected container class, so the check can find each
    // one by name.
    for (const auto& [kind, containerClass] : kinds)
        ASSERT_TRUE(store.SelectFolder(QStringLiteral("Kind ") + containerClass, kind));
    // The contacts folder is selected again before saving. The contact must come back with the
    // message class given in its status record.
    ASSERT_TRUE(store.SelectFolder(QStringLiteral("Kind IPF.Contact"), CPstStore::KindContacts));
    MimeMail contact;
    contact.subject = QStringLiteral("Jane Roe");
    WriterLink::StatusRecord status;
    status.Type = QStringLiteral("CONTACT");
    status.MessageClass = QStringLiteral("IPM.Contact");
    status.Subject = contact.subject;
    status.Text = QStringLiteral("<ITEM>Name : Jane Roe</ITEM>");
    ASSERT_TRUE(store.SaveItem(Mime(contact), status));
    ASSERT_TRUE(store.Close());
    QJsonObject pypff;
    ExpectReadable(PathOf(QStringLiteral("kinds.pst")), &pypff);
    for (const auto& [kind, containerClass] : kinds) {
        const QJsonObject folder = PstJudge::Folder(pypff, kTop + QStringLiteral("/Kind ") + containerClass);
        EXPECT_EQ(folder[QStringLiteral("container_class")].toString(), containerClass);
    }
    EXPECT_EQ(PstJudge::Message(pypff, contact.subject)[QStringLiteral("class")].toString(),
              QStringLiteral("IPM.Contact"));
}

TEST_F(PstStoreTest, SaveItemWithoutAFolderOrWithoutAMessageFails)
{
    CPstStore store;
    EXPECT_FALSE(store.SelectFolder(QStringLiteral("Inbox"), 1)) << "no store open";
    ASSERT_TRUE(store.Create(PathOf(QStringLiteral("f.pst")), QStringLiteral("Archive")));
    EXPECT_FALSE(store.SaveItem(Mime(MimeMail{}))) << "no folder selected";
    ASSERT_TRUE(store.SelectFolder(QStringLiteral("Inbox"), 1));
    // A file that does not exist is refused and adds no item. The store still closes into a
    // readable file.
    EXPECT_FALSE(store.SaveItemFile(PathOf(QStringLiteral("missing.eml"))));
    EXPECT_EQ(store.ItemCount(), 0);
    ASSERT_TRUE(store.Close());
    ExpectReadable(PathOf(QStringLiteral("f.pst")));
}

TEST_F(PstStoreTest, AWriterKilledDuringAnItemLeavesTheItemsBefore)
{
    constexpr int kSaved = 7;
    const QString path = PathOf(QStringLiteral("killed.pst"));
    // The writer runs in a forked child, so it can be killed in the middle of a write while the
    // parent judges the file it leaves behind.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CPstStore store;
        // Exit codes 2, 3 and 4 tell apart a setup failure, a failed save and a save that returned
        // without the kill. The parent requires death by SIGKILL, so any of these fails the test.
        if (!store.Create(path, QStringLiteral("Archive")) || !store.SelectFolder(QStringLiteral("Inbox"), 1))
            _exit(2);
        for (int i = 0; i < kSaved; ++i) {
            MimeMail mail;
            mail.subject = QStringLiteral("Kept %1").arg(i);
            mail.attachments = {{QStringLiteral("k.bin"), Pattern(30000, i)}};
            if (!store.SaveItem(Mime(mail)))
                _exit(3);
        }
        // The next item's blocks are written, its header is not.
        store.SetBeforeCommitHook([] { raise(SIGKILL); });
        MimeMail lost;
        lost.subject = QStringLiteral("Lost");
        // A 300000-byte attachment gives the lost item many blocks written before the hook fires.
        lost.attachments = {{QStringLiteral("l.bin"), Pattern(300000, 99)}};
        store.SaveItem(Mime(lost));
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    QJsonObject pypff, readpst;
    ExpectReadable(path, &pypff, &readpst);
    QStringList expected;
    for (int i = 0; i < kSaved; ++i)
        expected << QStringLiteral("Kept %1").arg(i);
    // libpff must list exactly the seven kept items in order and nothing of the lost one. The
    // readpst list is sorted first, since its order is not fixed.
    EXPECT_EQ(Joined(PstJudge::AllSubjects(pypff)), Joined(expected));
    QStringList exported = PstJudge::AllSubjects(readpst);
    exported.sort();
    EXPECT_EQ(Joined(exported), Joined(expected));
    EXPECT_EQ(PstJudge::Folder(pypff, kTop + QStringLiteral("/Inbox"))[QStringLiteral("count")].toInt(), kSaved);
}

TEST_F(PstStoreTest, AFullDiskFailsTheItemAndKeepsTheItemsBefore)
{
    // A file size limit stands in for a full disk: the write that passes it fails.
    const QString path = PathOf(QStringLiteral("full.pst"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGXFSZ is ignored, so passing the size limit makes the write return an error instead of
        // killing the child.
        signal(SIGXFSZ, SIG_IGN);
        // Both soft and hard limits are 1500 KiB for the real store; the tiny soft limit below is
        // set first.
        const rlimit limit{1500 * 1024, 1500 * 1024};
        {
            // No room for even the empty store: nothing is left behind.
            const rlimit tiny{64 * 1024, 1500 * 1024}; // the hard limit stays, so it can be raised again
            setrlimit(RLIMIT_FSIZE, &tiny);
            CPstStore none;
            // Create must fail, leave the store closed and leave no file behind; exit 252 reports
            // any other outcome.
            if (none.Create(PathOf(QStringLiteral("none.pst")), QStringLiteral("Archive")) || none.IsOpen() ||
                QFileInfo::exists(PathOf(QStringLiteral("none.pst"))))
                _exit(252);
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        CPstStore store;
        if (!store.Create(path, QStringLiteral("Archive")) || !store.SelectFolder(QStringLiteral("Inbox"), 1))
            _exit(250);
        // Items, each with a 50000-byte attachment, are saved until one fails; the loop gives up
        // at 200.
        int saved = 0;
        for (; saved < 200; ++saved) {
            MimeMail mail;
            mail.subject = QStringLiteral("Full %1").arg(saved);
            mail.attachments = {{QStringLiteral("f.bin"), Pattern(50000, saved)}};
            if (!store.SaveItem(Mime(mail)))
                break;
        }
        MimeMail after;
        after.subject = QStringLiteral("After");
        // After the first failure, both a further save and the close must fail. The child then
        // reports the number saved as its exit status, and 251 otherwise. saved stays below 200,
        // so it fits in an exit status and never collides with 250 to 252.
        const bool refused = !store.SaveItem(Mime(after)) && !store.Close();
        _exit(refused && saved < 200 ? saved : 251);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int saved = WEXITSTATUS(status);
    ASSERT_LT(saved, 200) << "every later item is refused, and so is the close";
    // More than five items must have fit, so the test cannot pass on a store that failed almost at
    // once.
    ASSERT_GT(saved, 5);

    QJsonObject pypff, readpst;
    ExpectReadable(path, &pypff, &readpst);
    QStringList expected;
    for (int i = 0; i < saved; ++i)
        expected << QStringLiteral("Full %1").arg(i);
    EXPECT_EQ(Joined(PstJudge::AllSubjects(pypff)), Joined(expected));
    // readpst is checked for the count only, since its subject order is not fixed.
    EXPECT_EQ(PstJudge::AllSubjects(readpst).size(), saved);
}

TEST_F(PstStoreTest, StoresClosedAtASizeLimitAreEachWholeAndHoldEveryItemOnce)
{
    // The split as the viewer drives it: after each item the size is compared with the limit,
    // and the next item goes into a new store of the same name.
    constexpr quint64 kLimit = 600 * 1024;
    constexpr int kItems = 60;
    const QString path = PathOf(QStringLiteral("SPLIT.PST"));
    auto store = std::make_unique<CPstStore>();
    ASSERT_TRUE(store->Create(path, QStringLiteral("Archive")));
    ASSERT_TRUE(store->SelectFolder(QStringLiteral("Inbox"), 1));
    QStringList files{store->Path()};
    QStringList subjects;
    for (int i = 0; i < kItems; ++i) {
        MimeMail mail;
        mail.subject = QStringLiteral("Split %1").arg(i, 2, 10, QLatin1Char('0'));
        mail.attachments = {{QStringLiteral("s.bin"), Pattern(40000, i)}};
        subjects << mail.subject;
        ASSERT_TRUE(store->SaveItem(Mime(mail)));
        // The size is checked after each save, and a new store is opened only when another item
        // follows, so no empty store is left at the end. Each Create with the same path gets a
        // numbered name because the earlier file exists.
        if (store->FileSize() >= kLimit && i + 1 < kItems) {
            ASSERT_TRUE(store->Close());
            store = std::make_unique<CPstStore>();
            ASSERT_TRUE(store->Create(path, QStringLiteral("Archive")));
            ASSERT_TRUE(store->SelectFolder(QStringLiteral("Inbox"), 1));
            files << store->Path();
        }
    }
    ASSERT_TRUE(store->Close());
    // 60 items with 40000-byte attachments against a 600 KiB limit must have been spread over at
    // least three files.
    ASSERT_GE(files.size(), 3);
    QStringList seen;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QJsonObject pypff;
        ExpectReadable(file, &pypff);
        seen += PstJudge::AllSubjects(pypff);
    }
    // Joining the subjects in file order must give creation order: each item is in exactly one
    // store, none lost or doubled at a split.
    EXPECT_EQ(Joined(seen), Joined(subjects));
}

} // namespace
