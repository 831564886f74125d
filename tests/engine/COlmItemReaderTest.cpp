/*
 * Tests how COlmItemReader turns one item XML file into fields or records. Each test writes a file
 * through ItemFileFolder and calls ParseItemFile on the reader owned by a COlmEngine. Mail values
 * go into the reader's m_str fields, while contacts, events, tasks and notes are appended to the
 * engine's lists of each kind. Cases cover recipient de-duplication, date fallbacks, record
 * boundaries, files that fail to load, size limits, and how UTC and local times flow through to
 * FILETIME and display text.
 */
#include "COlmEngine.h"
#include "ItemPropertyText.h"
#include "ItemTestSupport.h"
#include "NumericText.h"
#include "OlmDateText.h"
#include "OlmItemXml.h"

#include <gtest/gtest.h>

namespace {

// An engine with its reader, and a folder for the item files of one test.
class ItemReaderTest : public ::testing::Test
{
protected:
    // Each call writes a new numbered file and clears the previous mail's fields first, so values
    // cannot carry over between parses in one test.
    bool Parse(const QByteArray& xml)
    {
        const QString path = m_files.Write(QStringLiteral("item_%1.xml").arg(m_count++), xml);
        m_engine.m_reader.ClearMessageFields();
        return m_engine.m_reader.ParseItemFile(path);
    }

    // A mail file with the given elements inside <email>.
    bool ParseMail(const QByteArray& elements) { return Parse("<emails><email>" + elements + "</email></emails>"); }

    COlmItemReader& Reader() { return m_engine.m_reader; }

    ItemFileFolder m_files;
    // The work folder does not exist; these tests only parse files, so the engine never needs it.
    COlmEngine m_engine{QStringLiteral("/nonexistent/")};
    int m_count = 0;
};

// Builds one self-closing address element; with no name the name attribute is left out, and the
// tag can be changed to test non-address members.
QByteArray Member(const char* address, const char* name = nullptr, const char* tag = "emailAddress")
{
    QByteArray xml = QByteArray("<") + tag + " OPFContactEmailAddressAddress=\"" + address + "\"";
    if (name) {
        xml += QByteArray(" OPFContactEmailAddressName=\"") + name + "\"";
    }
    return xml + " OPFContactEmailAddressType=\"0\" xml:space=\"preserve\"/>";
}

// Wraps member elements in a named list element, as the item files write recipient lists.
QByteArray List(const char* tag, const QByteArray& members)
{
    return QByteArray("<") + tag + " xml:space=\"preserve\">" + members + "</" + tag + ">";
}

} // namespace

TEST_F(ItemReaderTest, ReadsARealShapedMail)
{
    // Run under a non-UTC zone to show that mail dates come out unshifted.
    ScopedTimeZone zone("Asia/Kolkata"); // mail dates stay UTC when read
    const QByteArray xml = OlmItemXml::MailXml(OlmItemXml::SampleMail());
    ASSERT_TRUE(Parse(xml));
    const COlmItemReader& r = Reader();
    // LastFileBytes reports the size of the file just parsed.
    EXPECT_EQ(r.LastFileBytes(), xml.size());
    EXPECT_EQ(r.m_nKind, ItemKindMail);
    EXPECT_EQ(r.m_strSubject, QStringLiteral("Quarterly figures & plans"));
    EXPECT_EQ(r.m_strFrom, QStringLiteral("Ann Archer<ann@example.com>"));
    EXPECT_EQ(r.m_strTo, QStringLiteral("Bob Baker<bob@example.com>;carl@example.org"));
    EXPECT_EQ(r.m_strCc, QStringLiteral("Dora Dale<dora@example.com>"));
    EXPECT_TRUE(r.m_strBcc.isEmpty());
    EXPECT_EQ(r.m_strReceived, QStringLiteral("2011-06-21 23:48:10"));
    EXPECT_EQ(r.m_strSent, QStringLiteral("2011-06-21 23:47:58"));
    EXPECT_EQ(r.m_strModDate, QStringLiteral("2011-06-22 08:00:00"));
    EXPECT_EQ(r.m_strHtmlBody, QStringLiteral("<html><body><p>Figures attached.</p></body></html>"));
    EXPECT_EQ(r.m_strBody, r.m_strHtmlBody);
    EXPECT_EQ(r.m_strThreadTopic, r.m_strSubject);
    // Numeric fields are kept as text and compared by value, not as exact strings.
    EXPECT_TRUE(NumericTextEquals(r.m_strIsRead, 1)) << r.m_strIsRead.toStdString();
    EXPECT_TRUE(NumericTextEquals(r.m_strHasHtml, 1));
    EXPECT_EQ(NumericTextToInt(r.m_strPriority), 3);
    EXPECT_TRUE(r.m_strAttachmentList.startsWith(QStringLiteral("<messageAttachment ")));
    EXPECT_TRUE(r.m_strAttachmentList.contains(
        QStringLiteral("OPFAttachmentURL=\"Local/com.microsoft.__Messages/Inbox/com.microsoft.__Attachments/"
                       "1234.5678$mail@example.com_0000\"")));
    // The attachment list is kept as raw element text, attributes and all, for later processing.
    EXPECT_TRUE(r.m_strAttachmentList.contains(QStringLiteral("OPFAttachmentContentFileSize=\"2.476E3\"")));
    // The reply-to list is not a field: its members must not leak into another list.
    EXPECT_FALSE(r.m_strFrom.contains(QStringLiteral("reply")));
    EXPECT_FALSE(r.m_strTo.contains(QStringLiteral("reply")));
}

TEST_F(ItemReaderTest, RecipientListsSkipRepeatsButKeepDistinctAddresses)
{
    // The two identical "Ann" entries collapse to one, while the bare address, the similar "joann"
    // one, and the "recipient"-tagged member give an entry and nothing respectively.
    ASSERT_TRUE(ParseMail(List("OPFMessageCopyCCAddresses", Member("ann@x.com", "Ann") + Member("ann@x.com", "Ann") +
                                                                Member("joann@x.com") + Member("ann@x.com") +
                                                                Member("nobody@x.com", nullptr, "recipient")) +
                          List("OPFMessageCopyFromAddresses",
                               Member("first@x.com") + Member("last@x.com", "Evans &amp; Sons &quot;HQ&quot;"))));
    // "ann@x.com" alone is another entry than "Ann<ann@x.com>", and "joann" merely contains "ann".
    EXPECT_EQ(Reader().m_strCc, QStringLiteral("Ann<ann@x.com>;joann@x.com;ann@x.com"));
    // From keeps only the last member, with &amp; and &quot; decoded in the name.
    EXPECT_EQ(Reader().m_strFrom, QStringLiteral("Evans & Sons \"HQ\"<last@x.com>")); // the last member, decoded
}

TEST_F(ItemReaderTest, ReceivedDateFallsBackToSentThenModDate)
{
    struct Case
    {
        const char* elements;
        const char* received;
    };
    // Received falls back to the sent time, then to the modification time, and stays empty when
    // neither exists; the T separator becomes a space.
    const Case cases[] = {
        {"<OPFMessageCopySentTime>2011-01-02T03:04:05</OPFMessageCopySentTime>"
         "<OPFMessageCopyModDate>2012-01-01T00:00:00</OPFMessageCopyModDate>",
         "2011-01-02 03:04:05"},
        {"<OPFMessageCopyModDate>2012-01-01T00:00:00</OPFMessageCopyModDate>", "2012-01-01 00:00:00"},
        {"<OPFMessageCopySubject>no dates</OPFMessageCopySubject>", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ParseMail(c.elements));
        EXPECT_EQ(Reader().m_strReceived, QString::fromLatin1(c.received)) << c.elements;
    }
}

TEST_F(ItemReaderTest, EmptyElementsAndUnprefixedTags)
{
    // An empty element leaves its field empty, and a whitespace-only body under xml:space keeps
    // its single space.
    ASSERT_TRUE(ParseMail("<OPFMessageCopySubject xml:space=\"preserve\"></OPFMessageCopySubject>"
                          "<OPFMessageCopyThreadTopic>Topic</OPFMessageCopyThreadTopic>"
                          "<opfMessageCopySubject>lower case</opfMessageCopySubject>"
                          "<OPFMessageCopyPreview>preview text</OPFMessageCopyPreview>"
                          "<OPFMessageCopyBody xml:space=\"preserve\"> </OPFMessageCopyBody>"));
    EXPECT_TRUE(Reader().m_strSubject.isEmpty());
    // Not a message tag (the prefix test minds case): stored under the tag before it.
    EXPECT_EQ(Reader().m_strThreadTopic, QStringLiteral("lower case"));
    EXPECT_EQ(Reader().m_strBody, QStringLiteral(" "));
    // m_strCurrentTag ends as the last recognised tag, the body.
    EXPECT_EQ(Reader().m_strCurrentTag, QStringLiteral("OPFMessageCopyBody"));
}

TEST_F(ItemReaderTest, SourceOnlyMailTakesWhatItLacksFromItsSourcesHeader)
{
    OlmItemXml::Mail mail;
    mail.sourceOnly = true;
    // The source uses bare CR line ends; its From and Subject fill the fields the item lacks.
    mail.source = QStringLiteral("From: a@b\rSubject: raw\r\rbody");
    ASSERT_TRUE(Parse(OlmItemXml::MailXml(mail)));
    EXPECT_EQ(Reader().m_strFrom, QStringLiteral("a@b"));
    EXPECT_EQ(Reader().m_strSubject, QStringLiteral("raw"));
    EXPECT_TRUE(Reader().m_strReceived.isEmpty()) << "the source names no date";
    EXPECT_TRUE(Reader().m_strSource.endsWith(QLatin1String("body")));

    // The item's own fields win over the source's.
    mail.sourceOnly = false;
    mail.subject = QStringLiteral("own subject");
    Reader().ClearMessageFields();
    ASSERT_TRUE(Parse(OlmItemXml::MailXml(mail)));
    EXPECT_EQ(Reader().m_strSubject, QStringLiteral("own subject"));
}

TEST_F(ItemReaderTest, ReadsContactsInOrderWithTheirAddresses)
{
    ScopedTimeZone zone("America/New_York");
    OlmItemXml::Contact first = OlmItemXml::SampleContact();
    first.emails.append({QString(), QStringLiteral("erin@work2.example"), 0, false});
    first.emails.append({QString(), QStringLiteral("erin@other.example"), 2, false});
    first.emails.append({QString(), QStringLiteral("erin@type3.example"), 3, false});
    first.ims.append({QString(), QStringLiteral("not-im@example"), 1, false});
    OlmItemXml::Contact second;
    second.displayName = QStringLiteral("Frank");
    OlmItemXml::Contact third;
    third.displayName = QStringLiteral("Gina");

    // A record of another kind added beforehand must still be there after the contacts are read.
    m_engine.m_events.append(CCalendarEventRecord{});
    ASSERT_TRUE(Parse(OlmItemXml::ContactsXml({first, second, third})));
    EXPECT_EQ(Reader().m_nKind, ItemKindContacts);
    ASSERT_EQ(m_engine.m_contacts.size(), 3);
    EXPECT_EQ(m_engine.m_events.size(), 1); // other kinds keep their records

    const CContactRecord& c = m_engine.m_contacts[0];
    EXPECT_EQ(c.DisplayName, QStringLiteral("Erin Evans"));
    // A second type-0 address joins Email1 after "; ", the type-2 one fills Email3, and the extra
    // IM entry does not replace the IM address.
    EXPECT_EQ(c.Email1, QStringLiteral("erin@evans.example; erin@work2.example"));
    EXPECT_EQ(c.Email2, QStringLiteral("erin@home.example"));
    EXPECT_EQ(c.Email3, QStringLiteral("erin@other.example"));
    EXPECT_EQ(c.ImAddress, QStringLiteral("erin.im@chat.example"));
    EXPECT_EQ(c.DefaultEmailAddress, QStringLiteral("erin@evans.example"));
    // Contact dates are kept in UTC, unlike the local-time modification dates of events, tasks and
    // notes.
    EXPECT_EQ(c.Birthday, QStringLiteral("1980-05-04 07:00:00")); // contact dates stay UTC
    EXPECT_EQ(c.ModDate, QStringLiteral("2011-06-21 23:48:10"));
    EXPECT_EQ(c.BusinessCompany, QStringLiteral("Evans & Sons"));
    EXPECT_EQ(c.NotesPlain, QStringLiteral("Met at the fair."));
    EXPECT_EQ(c.Type, QStringLiteral("0E0"));
    EXPECT_EQ(m_engine.m_contacts[1].DisplayName, QStringLiteral("Frank"));
    EXPECT_EQ(m_engine.m_contacts[2].DisplayName, QStringLiteral("Gina"));
    // The reader also counts the records it closed, one per contact.
    EXPECT_EQ(Reader().m_closedContacts.size(), 3);
}

TEST_F(ItemReaderTest, RecordBoundaries)
{
    // Any case of the record tag closes a record; a record's own text is never a value,
    // so the second contact does not inherit the first one's last element.
    ASSERT_TRUE(Parse("<CONTACTS><Contact><OPFContactCopyNickName>Nick</OPFContactCopyNickName></Contact>"
                      "<contact><OPFContactType>1E0</OPFContactType></contact>"
                      "<CONTACT></CONTACT>"
                      "<contact><OPFContactCopyFirstName>Ida</OPFContactCopyFirstName></contact></CONTACTS>"));
    // The empty record in the middle produces nothing, so three records remain.
    ASSERT_EQ(m_engine.m_contacts.size(), 3); // the empty one is dropped
    EXPECT_EQ(m_engine.m_contacts[0].NickName, QStringLiteral("Nick"));
    EXPECT_TRUE(m_engine.m_contacts[1].NickName.isEmpty());
    EXPECT_EQ(m_engine.m_contacts[1].Type, QStringLiteral("1E0"));
    EXPECT_EQ(m_engine.m_contacts[2].FirstName, QStringLiteral("Ida"));

    // A list with no records yields an empty list, not one blank record.
    ASSERT_TRUE(Parse("<contacts elementCount=\"0\"></contacts>"));
    EXPECT_TRUE(m_engine.m_contacts.isEmpty()); // no record, not one empty record
}

TEST_F(ItemReaderTest, ReadsEventsTasksAndNotes)
{
    ScopedTimeZone zone("Asia/Kolkata");
    OlmItemXml::Event second = OlmItemXml::SampleEvent();
    second.attendees.clear();
    second.categories = {QStringLiteral("R&D")};
    ASSERT_TRUE(Parse(OlmItemXml::CalendarXml({OlmItemXml::SampleEvent(), second})));
    EXPECT_EQ(Reader().m_nKind, ItemKindCalendar);
    ASSERT_EQ(m_engine.m_events.size(), 2);
    const CCalendarEventRecord& e = m_engine.m_events[0];
    // Attendees are joined with ";" and categories with ",".
    EXPECT_EQ(e.AttendeeList, QStringLiteral("bob@example.com;dora@example.com"));
    EXPECT_EQ(e.CategoryList, QStringLiteral("Work,Finance"));
    EXPECT_EQ(e.StartTime, QStringLiteral("2011-07-08 14:00:00")); // UTC
    // The modification time is converted to local time, and the date changes when the shift
    // crosses midnight.
    EXPECT_EQ(e.ModDate, QStringLiteral("2011-07-02 02:15:10"));   // local, the date moves along
    EXPECT_EQ(e.TimeZone, QStringLiteral("(UTC-05:00) Eastern Time (US & Canada)"));
    EXPECT_TRUE(NumericTextEquals(e.HasReminder, 1));
    EXPECT_TRUE(m_engine.m_events[1].AttendeeList.isEmpty());
    EXPECT_EQ(m_engine.m_events[1].CategoryList, QStringLiteral("R&D"));

    ASSERT_TRUE(Parse(OlmItemXml::TasksXml({OlmItemXml::SampleTask()})));
    ASSERT_EQ(m_engine.m_tasks.size(), 1);
    const CTaskRecord& t = m_engine.m_tasks[0];
    EXPECT_EQ(t.Name, QStringLiteral("Send the figures"));
    EXPECT_EQ(t.DueDateTime, QStringLiteral("2011-07-09 05:00:00"));
    EXPECT_EQ(t.StartDateTime, QStringLiteral("2011-07-04 05:30:00"));
    EXPECT_EQ(t.ModDate, QStringLiteral("2011-07-02 15:45:00"));
    EXPECT_EQ(NumericTextToInt(t.Priority), 2);
    // Reading tasks leaves the events already read in place.
    EXPECT_EQ(m_engine.m_events.size(), 2);

    ASSERT_TRUE(Parse(OlmItemXml::NotesXml({OlmItemXml::SampleNote()})));
    ASSERT_EQ(m_engine.m_notes.size(), 1);
    const CNoteRecord& n = m_engine.m_notes[0];
    EXPECT_EQ(n.Title, QStringLiteral("Door code"));
    EXPECT_EQ(n.NonHTMLText, QStringLiteral("4711, then the hash key."));
    EXPECT_EQ(n.ModDate, QStringLiteral("2011-07-03 23:50:00"));
    EXPECT_TRUE(n.Category.isEmpty() && n.HtmlText.isEmpty());
}

TEST_F(ItemReaderTest, AFileThatDoesNotLoadChangesNothing)
{
    const QByteArray tasks = OlmItemXml::TasksXml({OlmItemXml::SampleTask()});
    ASSERT_TRUE(Parse(tasks));
    Reader().m_strSubject = QStringLiteral("kept");
    // Empty, truncated, mismatched, 5000-deep nesting, and undecodable bytes: each must fail
    // without touching the kind, record counts, fields, or LastFileBytes.
    const QByteArray cases[] = {
        "",
        "<tasks><task><OPFTaskCopyName>cut",
        "<notes><note></task></notes>",
        QByteArray("<a>").repeated(5000) + QByteArray("</a>").repeated(5000),
        "\xff\xfe\x00<",
    };
    for (const QByteArray& xml : cases) {
        const QString path = m_files.Write(QStringLiteral("bad.xml"), xml);
        EXPECT_FALSE(Reader().ParseItemFile(path));
        EXPECT_EQ(Reader().m_nKind, ItemKindTasks);
        EXPECT_EQ(Reader().m_closedTasks.size(), 1);
        EXPECT_EQ(m_engine.m_tasks.size(), 1);
        EXPECT_EQ(Reader().m_strSubject, QStringLiteral("kept"));
        EXPECT_EQ(Reader().LastFileBytes(), tasks.size());
    }
    // A missing file also fails and adds no record.
    EXPECT_FALSE(Reader().ParseItemFile(m_files.Path(QStringLiteral("missing.xml"))));
    EXPECT_EQ(m_engine.m_tasks.size(), 1);
}

TEST_F(ItemReaderTest, HugeBodyAndEntityDefinitions)
{
    // An 8 MiB body is read in full, not cut to some limit.
    const QByteArray body(8 * 1024 * 1024, 'b');
    ASSERT_TRUE(ParseMail("<OPFMessageCopyBody>" + body + "</OPFMessageCopyBody>"));
    EXPECT_EQ(Reader().m_strBody.size(), body.size());

    // Internal entity definitions are not expanded; the subject keeps the literal reference text.
    ASSERT_TRUE(Parse("<!DOCTYPE emails [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
                      "<emails><email><OPFMessageCopySubject>&b;</OPFMessageCopySubject></email></emails>"));
    EXPECT_EQ(Reader().m_strSubject, QStringLiteral("&b;"));
}

TEST(COlmItemReader, FormatAddress)
{
    struct Case
    {
        const char* text;
        int mode;
        const char* address;
    };
    // Mode 0 gives Name<address> or the bare address and only for emailAddress elements; mode 1
    // gives the address alone; mode 2 accepts any tag. Entities are decoded, and a truncated
    // element gives an empty result.
    const Case cases[] = {
        {R"(<emailAddress OPFContactEmailAddressAddress="a@b" OPFContactEmailAddressName="Ann"/>)", 0, "Ann<a@b>"},
        {R"(<emailAddress OPFContactEmailAddressAddress="a@b"/>)", 0, "a@b"},
        {R"(<member OPFContactEmailAddressAddress="a@b"/>)", 0, ""},
        {R"(<emailAddress OPFContactEmailAddressAddress="a@b" OPFContactEmailAddressName="Ann"/>)", 1, "a@b"},
        {R"(<x OPFContactEmailAddressAddress="a@b" OPFContactEmailAddressName="Ann"/>)", 2, "a@b"},
        {R"(<emailAddress OPFContactEmailAddressName="A &amp; B &lt;x&gt;" OPFContactEmailAddressAddress="ab@c"/>)", 0,
         "A & B <x><ab@c>"},
        {R"(<contactEmailAddress OPFContactEmailAddressAddress="o&apos;neil&amp;co@x"/>)", 1, "o'neil&co@x"},
        {R"(<emailAddress OPFContactEmailAddressAddress="cut)", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(COlmItemReader::FormatAddress(QString::fromLatin1(c.text), c.mode), QString::fromLatin1(c.address))
            << c.text;
    }
}

TEST(COlmItemReader, AddressTypeAndCategoryNames)
{
    // The type attribute's value is read as a number ("2E0" is 2), a non-numeric value gives 0,
    // and a missing attribute gives -1.
    EXPECT_EQ(COlmItemReader::GetAddressType(QStringLiteral("<m OPFContactEmailAddressType=\"2E0\"/>")), 2);
    EXPECT_EQ(COlmItemReader::GetAddressType(QStringLiteral("<m OPFContactEmailAddressType=\"x\"/>")), 0);
    EXPECT_EQ(COlmItemReader::GetAddressType(QStringLiteral("<m OPFContactEmailAddressAddress=\"a@b\"/>")), -1);

    QString list;
    // Names are decoded and appended with commas, in document order, whatever attributes come
    // before them.
    COlmItemReader::CollectCategoryNames(QStringLiteral("<category OPFCategoryCopyName=\"R&amp;D\"/>"
                                                        "<category OPFCategoryCopyBackgroundColor=\"#1\" "
                                                        "OPFCategoryCopyName=\"Home\"/>"),
                                         list);
    EXPECT_EQ(list, QStringLiteral("R&D,Home"));
    // A name attribute at the very start of the text, with nothing before it, is not found.
    COlmItemReader::CollectCategoryNames(QStringLiteral("OPFCategoryCopyName=\"AtStart\""), list);
    EXPECT_EQ(list, QStringLiteral("R&D,Home"));
    // An unclosed value is taken to the end of the text.
    COlmItemReader::CollectCategoryNames(QStringLiteral(" OPFCategoryCopyName=\"Unclosed"), list);
    EXPECT_EQ(list, QStringLiteral("R&D,Home,Unclosed"));
}

TEST_F(ItemReaderTest, LongAndNestedListsStayLinear)
{
    // Many recipients: each is checked against the list in constant time.
    QByteArray members;
    // 20000 members cycle over 10000 distinct addresses, so after de-duplication 10000 entries
    // remain with 9999 separators.
    for (int i = 0; i < 20000; ++i) {
        const QByteArray address = "r" + QByteArray::number(i % 10000) + "@x.com";
        members += Member(address.constData());
    }
    ASSERT_TRUE(ParseMail(List("OPFMessageCopyToAddresses", members)));
    EXPECT_EQ(Reader().m_strTo.count(QLatin1Char(';')), 9999);

    // Members nested in members: each level's XML text repeats all below it, so only a
    // budget proportional to the file is serialised.
    const int levels = 250;
    const QByteArray padding(20000, 'p');
    QByteArray nested;
    for (int i = 0; i < levels; ++i) {
        nested += "<emailAddress OPFContactEmailAddressAddress=\"n" + QByteArray::number(i) + "@x.com\" pad=\"" +
                  padding + "\">";
    }
    nested += QByteArray("</emailAddress>").repeated(levels);
    ASSERT_TRUE(ParseMail(List("OPFMessageCopyCCAddresses", nested)));
    EXPECT_TRUE(Reader().m_strCc.startsWith(QStringLiteral("n0@x.com;n1@x.com;")));
    // The first levels are read, but fewer than all 250 produce entries.
    EXPECT_LT(Reader().m_strCc.count(QLatin1Char(';')), levels - 1);
}

// One instant, read from every kind of item file, in zones with and without daylight saving
// time: the UTC fields stay UTC, the local fields are shifted once (date included), every
// FILETIME made from either is the file's UTC instant, and the property text shows it in local
// time.
TEST_F(ItemReaderTest, ZoneConventionFromFileToFileTimeAndDisplay)
{
    struct Case
    {
        const char* zone;
        const char* olm;   // as the file writes it, UTC
        const char* local; // the local display text
        const char* shown; // the property text's display form
    };
    // One UTC instant per zone and season: Kolkata adds 5:30 year-round, so 23:30 becomes 05:00
    // the next day; New York subtracts 4 hours in summer and 5 in winter.
    const Case cases[] = {
        {"Asia/Kolkata", "2011-07-08T23:30:00", "2011-07-09 05:00:00", "Sat 07/09/2011 05:00 AM"},
        {"Asia/Kolkata", "2011-01-08T23:30:00", "2011-01-09 05:00:00", "Sun 01/09/2011 05:00 AM"},
        {"America/New_York", "2011-07-08T23:30:00", "2011-07-08 19:30:00", "Fri 07/08/2011 19:30 PM"}, // EDT
        {"America/New_York", "2011-01-08T23:30:00", "2011-01-08 18:30:00", "Sat 01/08/2011 18:30 PM"}, // EST
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.olm);
        ScopedTimeZone zone(c.zone);
        const QString olm = QString::fromLatin1(c.olm);
        // utc is the file's text in display form; fileTime is the same instant as a FILETIME
        // number.
        const QString utc = OlmDateToDisplayText(olm);
        const QString local = QString::fromLatin1(c.local);
        const QString fileTime = OlmDateToFileTimeText(olm);
        const QString shown = QString::fromLatin1(c.shown);
        ASSERT_FALSE(fileTime.isEmpty());

        OlmItemXml::Mail mail = OlmItemXml::SampleMail();
        mail.received = olm;
        ASSERT_TRUE(Parse(OlmItemXml::MailXml(mail)));
        EXPECT_EQ(Reader().m_strReceived, utc);
        EXPECT_EQ(DisplayTextToLocalTime(Reader().m_strReceived), local); // the mail row's date
        // Parsing the local text in the current zone and parsing the UTC text as UTC must give the
        // same instant.
        EXPECT_EQ(COlmEngine::ParseOlmDateTime(local).toUTC(), COlmEngine::ParseOlmDateTime(utc, Qt::UTC));

        OlmItemXml::Task task = OlmItemXml::SampleTask();
        task.start = task.due = task.modDate = olm;
        ASSERT_TRUE(Parse(OlmItemXml::TasksXml({task})));
        ASSERT_EQ(m_engine.m_tasks.size(), 1);
        const CTaskRecord& t = m_engine.m_tasks[0];
        EXPECT_EQ(t.DueDateTime, local);
        EXPECT_EQ(LocalDisplayTextToUtc(t.ModDate), utc);
        const QString taskText = t.FormatTaskItemList();
        EXPECT_EQ(GetItemTextLine(taskText, 1), QStringLiteral("DUE DATE : ") + fileTime);
        EXPECT_EQ(GetItemTextLine(FormatItemTextDates(taskText), 1), QStringLiteral("DUE DATE : ") + shown);

        OlmItemXml::Event event = OlmItemXml::SampleEvent();
        event.start = event.modDate = olm;
        ASSERT_TRUE(Parse(OlmItemXml::CalendarXml({event})));
        ASSERT_EQ(m_engine.m_events.size(), 1);
        const CCalendarEventRecord& e = m_engine.m_events[0];
        EXPECT_EQ(e.StartTime, utc);
        EXPECT_EQ(e.ModDate, local);
        EXPECT_EQ(LocalDisplayTextToUtc(e.ModDate), utc);
        const QString eventText = e.FormatEventItemList();
        EXPECT_EQ(GetItemTextLine(eventText, 0), QStringLiteral("START TIME : ") + fileTime);
        EXPECT_EQ(GetItemTextLine(FormatItemTextDates(eventText), 0), QStringLiteral("START TIME : ") + shown);

        OlmItemXml::Note note = OlmItemXml::SampleNote();
        note.modDate = olm;
        ASSERT_TRUE(Parse(OlmItemXml::NotesXml({note})));
        ASSERT_EQ(m_engine.m_notes.size(), 1);
        EXPECT_EQ(m_engine.m_notes[0].ModDate, local);
        EXPECT_EQ(LocalDisplayTextToUtc(m_engine.m_notes[0].ModDate), utc);

        OlmItemXml::Contact contact = OlmItemXml::SampleContact();
        contact.birthday = olm;
        ASSERT_TRUE(Parse(OlmItemXml::ContactsXml({contact})));
        ASSERT_EQ(m_engine.m_contacts.size(), 1);
        EXPECT_EQ(m_engine.m_contacts[0].Birthday, utc);
        const QString contactText = FormatItemTextDates(m_engine.m_contacts[0].FormatItemList());
        EXPECT_TRUE(contactText.contains(QStringLiteral("<ITEM>BIRTHDAY : ") + shown + QStringLiteral("</ITEM>")));
        // The kind is set back to mail before the next zone's case starts with a mail file.
        Reader().m_nKind = ItemKindMail;
    }
}
