// Finishing contact, event and task messages: read back with the independent parser.
#include "EmlFinishing.h"
#include "MessageFileTest.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The body is only tabs, spaces and a line end, which the first and third tests treat as no body
// at all.
const QByteArray kWithoutBody = "From: a@example.com\r\nSubject: Ann Lee\r\nDate: Tue, 5 Jan 2010 08:00:00 +0000\r\n"
                                "Content-Type: text/plain; charset=utf-8\r\n\r\n\t\t\t\t   \r\n";
// A multipart message with a text part and one attachment, used to show that a message that has a
// body keeps it and its attachment.
const QByteArray kWithBody = "From: a@example.com\r\nSubject: Review\r\nMIME-Version: 1.0\r\n"
                             "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
                             "Content-Type: text/plain; charset=utf-8\r\n\r\nBring the plans.\r\n--b\r\n"
                             "Content-Type: application/octet-stream\r\nContent-Disposition: attachment; "
                             "filename=\"plan.bin\"\r\n\r\nxyz\r\n--b--\r\n";

// 2011-06-22 09:00 UTC as a FILETIME.
constexpr qint64 kJune22 = 129532068000000000LL;

} // namespace

class EmlFinishing : public MessageFileTest
{
protected:
    // Adds a trailing slash to the test folder's path, the form in which every call here passes
    // the folder to FinishEmlWithCdo.
    QString Folder() const { return m_dir.path() + QLatin1Char('/'); }
};

TEST_F(EmlFinishing, AMessageWithoutBodyGetsThePropertyTextEscapedAsItsBody)
{
    const QString eml = WriteFile(QStringLiteral("c.eml"), kWithoutBody);
    // Each ITEM line becomes one paragraph of the new body; the ampersand and angle brackets show
    // how the HTML and plain parts differ in escaping.
    const QString properties = QStringLiteral("<ITEM>COMPANY NAME : R&D <Labs></ITEM>\r\n"
                                              "<ITEM>BIRTHDAY : 0</ITEM>\r\n");
    ASSERT_TRUE(FinishEmlWithCdo(Folder(), eml, properties, QString(), kJune22, QStringLiteral("CONTACT")));
    EXPECT_EQ(Read(eml + QLatin1Char('_')), kWithoutBody) << "the message as it came in stays beside it";
    // Because the property text became the body, no separate ExtraInformation.txt is written.
    EXPECT_FALSE(QFileInfo::exists(Folder() + QStringLiteral("ExtraInformation.txt")));
    EXPECT_TRUE(Read(eml).endsWith("\r\n"));
    const QJsonObject summary = Parse(eml);
    // The item kind and a colon go in front of the subject, and the item time passed as a FILETIME
    // becomes the Date header read back on the next line.
    EXPECT_EQ(Str(summary[QLatin1String("subject")]), QStringLiteral("CONTACT:Ann Lee"));
    EXPECT_EQ(summary[QLatin1String("date")].toDouble(), UtcEpoch(2011, 6, 22, 9, 0, 0));
    const QString html = Str(summary[QLatin1String("html")]);
    // The HTML part escapes the ampersand and angle brackets, while the plain part checked below
    // carries the same paragraph with them unescaped.
    EXPECT_TRUE(html.contains(QStringLiteral("<p>COMPANY NAME : R&amp;D &lt;Labs&gt;</p>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<p>BIRTHDAY : </p>"))) << "a date of 0 shows empty";
    EXPECT_TRUE(Str(summary[QLatin1String("plain")]).contains(QStringLiteral("<p>COMPANY NAME : R&D <Labs></p>")));
}

TEST_F(EmlFinishing, AMessageWithABodyKeepsItAndItsAttachmentsAndTheTextGoesAside)
{
    const QString eml = WriteFile(QStringLiteral("e.eml"), kWithBody);
    const QString properties = QStringLiteral("<ITEM>Location : Room 4</ITEM>\r\n");
    ASSERT_TRUE(FinishEmlWithCdo(Folder(), eml, properties, QString(), 0, QStringLiteral("CALENDER")));
    const QJsonObject summary = Parse(eml);
    // The kind is put in front of the subject exactly as it was passed.
    EXPECT_EQ(Str(summary[QLatin1String("subject")]), QStringLiteral("CALENDER:Review"));
    EXPECT_EQ(MessageBodyText(summary, "plain"), QStringLiteral("Bring the plans."));
    EXPECT_EQ(PythonMimeParser::PartData(PythonMimeParser::PartNamed(summary, QStringLiteral("plan.bin"))), "xyz");
    // The ITEM tags are stripped and the CR LF ending kept, and the line goes into
    // ExtraInformation.txt beside the message instead of into its body.
    EXPECT_EQ(Read(Folder() + QStringLiteral("ExtraInformation.txt")), "Location : Room 4\r\n");
    // An item time of 0 is no time: the message is dated now.
    EXPECT_NEAR(summary[QLatin1String("date")].toDouble(), double(QDateTime::currentSecsSinceEpoch()), 120.0);
}

TEST_F(EmlFinishing, AMessageThatCannotBeMovedAsideStaysAsItCame)
{
    const QString eml = WriteFile(QStringLiteral("t.eml"), kWithoutBody);
    // A file already holding the backup name blocks the move aside, so finishing returns false and
    // neither file is touched, as the next two checks show.
    WriteFile(QStringLiteral("t.eml_"), "older");
    EXPECT_FALSE(FinishEmlWithCdo(Folder(), eml, QString(), QString(), kJune22, QStringLiteral("TASK")));
    EXPECT_EQ(Read(eml), kWithoutBody);
    EXPECT_EQ(Read(eml + QLatin1Char('_')), "older");
    // A message file that does not exist also makes finishing return false.
    EXPECT_FALSE(FinishEmlWithCdo(Folder(), Path(QStringLiteral("missing.eml")), QString(), QString(), 0,
                                  QStringLiteral("TASK")));
}

TEST(EmlFinishingTexts, FillerTextsCountAsEmpty)
{
    // Tabs, line ends, spaces, '#', '&', '.', '0', ';' and control characters count as filler, so
    // a string made only of them comes back empty. Any other character, as the '5' and 'x' below
    // show, keeps the whole string unchanged, its filler included.
    EXPECT_EQ(EmptyIfFiller(QStringLiteral("\t\r\n #&.0;\x01")), QString());
    EXPECT_EQ(EmptyIfFiller(QStringLiteral("0.5 x")), QStringLiteral("0.5 x"));
    EXPECT_EQ(EmptyIfFiller(QString()), QString());
}
