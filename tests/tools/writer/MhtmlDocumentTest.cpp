// The MHTML document of a mail sent to many: every recipient is in its To or Cc header and in
// its page once, as an independent reader sees them, and the writer has each display name
// encoded once however many there are (the message encodes a header's whole list again on every
// change to it, which made a mail to 20,000 take over a minute).
#include "CWriterConversion.h"
#include "CWriterMessage.h"
#include "PythonMimeParser.h"
#include "WriterTestSupport.h"

#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>

namespace {

std::atomic<int> g_phraseEncodings{0};

} // namespace

// Stands in for the library's encoder of display names, which it calls for every named mailbox
// of a list it encodes: counts the call and hands it on. The library calls it through its own
// exported symbol, which the program's definition takes the place of.
extern "C" __attribute__((visibility("default"))) char*
g_mime_utils_header_encode_phrase(GMimeFormatOptions* options, const char* phrase, const char* charset)
{
    using Encoder = char* (*)(GMimeFormatOptions*, const char*, const char*);
    static const auto library = reinterpret_cast<Encoder>(dlsym(RTLD_NEXT, "g_mime_utils_header_encode_phrase"));
    ++g_phraseEncodings;
    return library(options, phrase, charset);
}

namespace {

struct Recipient
{
    QString name;
    QString address;
};

// Plain names, names with a comma and letters outside ASCII, and names with parentheses: each
// kind is written differently in a header.
QList<Recipient> Recipients(const QString& prefix, int count)
{
    QList<Recipient> recipients;
    for (int i = 0; i < count; ++i) {
        const QString number = QString::number(i);
        const QString name = i % 3 == 0   ? QStringLiteral("Recipient ") + number
                             : i % 3 == 1 ? QStringLiteral("M\u00FCller, J\u00FCrgen ") + number
                                          : QStringLiteral("O'Brien (Sales) ") + number;
        recipients.append({name, prefix + number + QStringLiteral("@example.org")});
    }
    return recipients;
}

QByteArray AddressField(const char* field, const QList<Recipient>& recipients)
{
    if (recipients.isEmpty())
        return {};
    QByteArrayList mailboxes;
    for (const Recipient& recipient : recipients)
        mailboxes << "=?UTF-8?B?" + recipient.name.toUtf8().toBase64() + "?= <" + recipient.address.toUtf8() + '>';
    return QByteArray(field) + ": " + mailboxes.join(",\r\n ") + "\r\n";
}

QByteArray MessageTo(const QList<Recipient>& to, const QList<Recipient>& cc)
{
    return "From: Ann Lee <ann@example.com>\r\n" + AddressField("To", to) + AddressField("Cc", cc) +
           "Subject: All hands\r\nDate: Thu, 7 Dec 2006 16:04:00 +0100\r\n"
           "Content-Type: text/html; charset=utf-8\r\n\r\n<html><body><p>Meeting at noon</p></body></html>\r\n";
}

QStringList Texts(const QList<Recipient>& recipients)
{
    QStringList texts;
    for (const Recipient& recipient : recipients)
        texts << recipient.name + QStringLiteral(" <") + recipient.address + QLatin1Char('>');
    return texts;
}

} // namespace

TEST(MhtmlDocumentTest, AMailToManyHoldsEveryRecipientOnceAndEncodesEachNameOnce)
{
    const QList<Recipient> to = Recipients(QStringLiteral("to"), 300);
    const QList<Recipient> cc = Recipients(QStringLiteral("cc"), 30);
    QString reason;
    const auto message = CWriterMessage::Parse(MessageTo(to, cc), &reason);
    ASSERT_TRUE(message) << qPrintable(reason);
    ASSERT_EQ(message->To.size(), to.size());

    g_phraseEncodings = 0;
    const QByteArray mhtml = CWriterConversion::Render(WriterLink::Format::kMhtml, *message, MailStatus(), &reason);
    const int encodings = g_phraseEncodings;
    ASSERT_FALSE(mhtml.isEmpty()) << qPrintable(reason);
    if (encodings == 0)
        GTEST_SKIP() << "this build of the MIME library encodes names without calling its own exported encoder";
    const int names = 1 + int(to.size() + cc.size());
    EXPECT_LE(encodings, 2 * names) << "the address headers were encoded again for every recipient";

    QString error;
    const QJsonObject summary = PythonMimeParser::ParseBytes(mhtml, &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    EXPECT_TRUE(summary[QStringLiteral("defects")].toArray().isEmpty());
    EXPECT_EQ(PythonMimeParser::AddressTexts(summary[QStringLiteral("to")].toArray()), Texts(to));
    EXPECT_EQ(PythonMimeParser::AddressTexts(summary[QStringLiteral("cc")].toArray()), Texts(cc));

    const QString page = summary[QStringLiteral("html")].toString();
    for (const QString& text : Texts(to) + Texts(cc))
        EXPECT_EQ(page.count(text.toHtmlEscaped()), 1) << qPrintable(text);
}

TEST(MhtmlDocumentTest, AMailWithoutCopiesHasNoCcField)
{
    QString reason;
    const auto message = CWriterMessage::Parse(MessageTo(Recipients(QStringLiteral("to"), 3), {}), &reason);
    ASSERT_TRUE(message) << qPrintable(reason);
    ASSERT_TRUE(message->Cc.isEmpty());
    const QByteArray mhtml = CWriterConversion::Render(WriterLink::Format::kMhtml, *message, MailStatus(), &reason);
    const QByteArray header = mhtml.left(mhtml.indexOf("\r\n\r\n") + 2);
    EXPECT_TRUE(header.contains("\r\nTo: ")) << header.constData();
    EXPECT_FALSE(header.contains("\r\nCc:")) << header.constData();
}
