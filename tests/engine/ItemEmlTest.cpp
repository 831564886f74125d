/*
 * Tests how an OLM item held by the engine's reader becomes a standalone message file, and how its
 * attachments are found and extracted from the archive. The first two tests cover the helpers that
 * split an item's attachment list into elements, read its OPF attributes and decode XML text, and
 * the case-insensitive lookup of archive entries by URL. The ItemToMessage fixture opens an empty
 * archive in SetUp. Each test then either opens fixture items and parses one with ParseItemAt, or
 * fills engine.m_reader directly, before calling CollectAttachments, BuildItemEml, WriteBodyFile
 * or RunExport. Built files are read back by an independent MIME parser, so the assertions check
 * the standard form rather than engine internals.
 */
#include "AttachmentListText.h"
#include "CDirUtil.h"
#include "CEmlBuildArgs.h"
#include "CMessageFilterSet.h"
#include "ItemEmlTestSupport.h"
#include "ItemTestSupport.h"
#include "OlmDateText.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Writes each UTF-16 code unit low byte first with no byte-order mark, e.g. "A" gives 41 00 and
// "中" (U+4E2D) gives 2D 4E; a NUL character becomes 00 00 rather than ending the text.
QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// File names only, not paths, and subfolders are left out.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files);
}

class ItemToMessage : public ItemEmlTest
{
protected:
    // An archive with no items still gives the engine with its work and scratch folders, which the
    // tests that fill the reader directly rely on.
    void SetUp() override
    {
        ItemEmlTest::SetUp();
        OpenItems({});
    }

    QString WorkFolder() const { return m_archive->engine->m_strWorkFolder; }

    // A mail item as the reader holds it after reading an item file.
    static void FillMail(COlmItemReader& reader)
    {
        // Clearing first keeps bodies and flags of an earlier case from carrying into this one;
        // callers set the body fields afterwards.
        reader.ClearMessageFields();
        reader.m_nKind = ItemKindMail;
        reader.m_strFrom = QStringLiteral("Ann Lee<ann@example.com>");
        // Two recipients separated by a semicolon, one with a name and one bare.
        reader.m_strTo = QStringLiteral("Bob Baker<bob@example.com>;carl@example.org");
        reader.m_strCc = QStringLiteral("Dora Dale<dora@example.com>");
        reader.m_strSubject = QStringLiteral("Quarterly figures & plans");
        // Read as UTC: the built Date carries 23:48:10 unchanged.
        reader.m_strReceived = QStringLiteral("2011-06-21 23:48:10");
    }

    // A folder entry with nothing appended, so CollectAttachments finds no entries and the build
    // has no attachments.
    COlmFolderEntry m_noAttachments{0};
};

} // namespace

TEST(AttachmentListText, ElementsAttributesAndEscapes)
{
    const QString list = QStringLiteral(
        "<messageAttachment OPFAttachmentContentID=\"a&amp;b@x\" OPFAttachmentName=\"R&amp;D &quot;plan&quot; "
        "&#233;&#x4E2D;.pdf\" xml:space=\"preserve\"/>text between<m xOPFAttachmentURL=\"u&gt;\"/><cut OPFA=\"1\"");
    // Each element runs from "<" to the next ">"; "text between" lies outside both and is dropped.
    const QStringList elements = SplitAngleElements(list);
    ASSERT_EQ(elements.size(), 2) << "a \"<\" without a later \">\" ends the scan";
    EXPECT_TRUE(elements[1].startsWith(QLatin1String("<m ")));

    QStringList names;
    QStringList values;
    // Only attributes whose names contain "OPF" are kept, so xml:space is skipped; values are
    // entity-decoded, e.g. "&#233;" gives é and "&#x4E2D;" gives 中.
    ParseOpfAttributes(elements[0], names, values);
    EXPECT_EQ(names, (QStringList{QStringLiteral("OPFAttachmentContentID"), QStringLiteral("OPFAttachmentName")}));
    EXPECT_EQ(values, (QStringList{QStringLiteral("a&b@x"), QStringLiteral("R&D \"plan\" é中.pdf")}));
    // An absent name yields an empty value rather than failing.
    EXPECT_TRUE(LookupAttributeValue(names, values, QStringLiteral("OPFAttachmentURL")).isEmpty());

    ParseOpfAttributes(elements[1], names, values); // appends; the name starts at its last "OPF"
    // "u&gt;" decodes to "u>", and the leading x is not part of the attribute name.
    EXPECT_EQ(LookupAttributeValue(names, values, QStringLiteral("OPFAttachmentURL")), QStringLiteral("u>"));

    // Each reference is decoded once, so "&amp;lt;" becomes "&lt;" and not "<"; an unknown name, a
    // lone surrogate, code point zero and bare ampersands stay as written.
    EXPECT_EQ(DecodeXmlText(QStringLiteral("&lt;a&gt; &amp;lt; &bogus; &#xD800; &#0; a & b; &")),
              QStringLiteral("<a> &lt; &bogus; &#xD800; &#0; a & b; &"));
}

TEST(FolderEntryLookup, FindsAttachmentEntriesByUrlWhateverTheirCase)
{
    // Two entries share this name, so the lookup must choose between them.
    const QString name = QStringLiteral("local/com.microsoft.__messages/inbox/com.microsoft.__attachments/"
                                        "caf1234$x5@mail.example.com_0000");
    COlmFolderEntry folder(7);
    // The first entry has no name and is never matched.
    folder.Append(10, false, QString(), QString());
    folder.Append(20, true, name, QString());
    folder.Append(30, true, name, QString());
    const QString url = QStringLiteral("Local/com.microsoft.__Messages/Inbox/com.microsoft.__Attachments/"
                                       "CAF1234$x5@mail.example.com_0000");
    // The URL differs from the stored name only in letter case.
    EXPECT_EQ(folder.FindEntryByUrl(url), 20) << "the first entry with the name";
    // A trailing ">" left over from the attribute text is ignored.
    EXPECT_EQ(folder.FindEntryByUrl(url + QLatin1Char('>')), 20);
    // An empty URL finds nothing, even though the first entry's name is empty too.
    EXPECT_FALSE(folder.FindEntryByUrl(QString()));
    // A URL longer than the stored name does not match it.
    EXPECT_FALSE(folder.FindEntryByUrl(url + QLatin1String("_other")));

    // Appended after lookups have already run; the next expectation shows those lookups leave
    // nothing stale behind.
    folder.Append(40, true, name + QLatin1String("_other"), QString());
    EXPECT_EQ(folder.FindEntryByUrl(url + QLatin1String("_other")), 40) << "entries filed after a lookup are found";
}

TEST_F(ItemToMessage, AttachmentsOfTheItemAreExtractedFromTheArchiveInListOrder)
{
    // The stored file is 5009 bytes while the item file claims 9999, so a correct copy can only
    // come from the archive's own entry.
    const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(5000, '\x07');
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, '\x01');
    OlmItemXml::Mail mail = MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@example.com"), QStringLiteral("s"));
    mail.attachments = {
        // The URL differs from the entry name in case; file sizes in item files are not the stored ones.
        {QStringLiteral("R&D \"plan\".pdf"), QStringLiteral("application/pdf"), QStringLiteral("pdf"),
         kInboxAttachments.toUpper() + QStringLiteral("ID@X_0000"), QString(), 9999},
        {QStringLiteral("no url.txt"), QStringLiteral("text/plain"), QStringLiteral("txt"), QString(), QString(), 3},
        {QStringLiteral("missing.bin"), QStringLiteral("application/octet-stream"), QStringLiteral("bin"),
         kInboxAttachments + QStringLiteral("nowhere_0000"), QString(), 3},
        {QStringLiteral("image001.png"), QStringLiteral("image/png"), QStringLiteral("png"),
         kInboxAttachments + QStringLiteral("id@x_0001"), QStringLiteral("image001.png@01CC3A1B.5F6E7D80"), 1},
    };
    // Only two attachment entries are stored: "nowhere_0000" has no entry and "no url.txt" names
    // none.
    COlmEngine& engine = OpenItems({{InboxMail(0), OlmItemXml::MailXml(mail)},
                                    {kInboxAttachments + QStringLiteral("id@x_0000"), pdf},
                                    {kInboxAttachments + QStringLiteral("id@x_0001"), png}});
    COlmFolderEntry* inbox = engine.m_folderIndex.Find(engine.TreeItemOfFolderPath(kInboxPath));
    ASSERT_TRUE(inbox);
    // Reads the mail item into engine.m_reader, which supplies m_strAttachmentList below.
    ASSERT_TRUE(engine.ParseItemAt(COlmEngine::ScratchFolderPath(), OffsetOf(InboxMail(0))));

    CEmlBuildArgs args;
    engine.CollectAttachments(engine.m_reader.m_strAttachmentList, args, *inbox);
    // "no url.txt" is dropped from every list, while "missing.bin" keeps its place with an empty
    // path, so the lists stay aligned by index.
    EXPECT_EQ(args.AttachmentNames, (QStringList{QStringLiteral("R&D \"plan\".pdf"), QStringLiteral("missing.bin"),
                                                 QStringLiteral("image001.png")}));
    EXPECT_EQ(args.ContentTypes,
              (QStringList{QStringLiteral("application/pdf"), QStringLiteral("application/octet-stream"),
                           QStringLiteral("image/png")}));
    EXPECT_EQ(args.ContentIds, (QStringList{QString(), QString(), QStringLiteral("image001.png@01CC3A1B.5F6E7D80")}));
    ASSERT_EQ(args.AttachmentPaths.size(), 3);
    EXPECT_EQ(ReadWholeFile(args.AttachmentPaths[0]), pdf);
    EXPECT_TRUE(args.AttachmentPaths[1].isEmpty()) << "a URL that names no entry is not taken from another";
    EXPECT_EQ(ReadWholeFile(args.AttachmentPaths[2]), png);
    // Extracted files land in the scratch folder.
    EXPECT_EQ(QFileInfo(args.AttachmentPaths[0]).dir(), QDir(COlmEngine::ScratchFolderPath()));

    // The build notes the attachment it had to leave out.
    engine.m_pListGrid = nullptr;
    EXPECT_FALSE(engine.BuildItemEml(engine.m_reader, *inbox).isEmpty());
    // Only the attachment with an unresolved URL is reported; the one without a URL never entered
    // the lists.
    EXPECT_EQ(engine.m_failedAttachments, QStringList{QStringLiteral("missing.bin")});
}

TEST_F(ItemToMessage, MailBodyFollowsHasHtmlAndFallsBackToTheBodyThereIs)
{
    // Each case sets the HTML flag and both bodies, then states the content type and text the
    // parser must find.
    struct Case
    {
        const char* hasHtml;
        const char* plain;
        const char* html;
        const char* contentType;
        const char* text;
    };
    // "1E0" and "1" choose HTML, "0E0" and an empty flag choose plain; an empty chosen body falls
    // back to the other, and with both empty the build gives text/html holding a placeholder.
    const Case cases[] = {
        {"1E0", "plain text", "<p>html ü</p>", "text/html", "<p>html ü</p>"},
        {"1", "<p>same html</p>", "<p>html ü</p>", "text/html", "<p>html ü</p>"},
        {"0E0", "plain ü\r\nline two", "<p>html</p>", "text/plain", "plain ü\nline two"},
        {"", "plain ü", "<p>html</p>", "text/plain", "plain ü"},
        {"1E0", "only plain", "", "text/plain", "only plain"},
        {"0E0", "", "<p>only html</p>", "text/html", "<p>only html</p>"},
        {"1E0", "", "", "text/html", "\t\t\t\t   "}, // the placeholder of an item without a body
    };
    COlmEngine& engine = Engine();
    QStringList paths;
    for (const Case& c : cases) {
        // Reset per case, so the previous case's fields do not carry over.
        FillMail(engine.m_reader);
        engine.m_reader.m_strHasHtml = QString::fromUtf8(c.hasHtml);
        engine.m_reader.m_strBody = QString::fromUtf8(c.plain);
        engine.m_reader.m_strHtmlBody = QString::fromUtf8(c.html);
        paths << engine.BuildItemEml(engine.m_reader, m_noAttachments);
        ASSERT_FALSE(paths.last().isEmpty());
    }
    // Parsed in one batch; summaries come back in case order.
    const QList<QJsonObject> summaries = ParseMessageFiles(paths);
    for (qsizetype i = 0; i < summaries.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        const QJsonObject& summary = summaries[i];
        EXPECT_EQ(summary[QLatin1String("content_type")].toString(), QLatin1String(c.contentType));
        const bool html = QLatin1String(c.contentType) == QLatin1String("text/html");
        // The expected texts are what the parser reports, so the CRLF of the third case is
        // compared as a single "\n".
        EXPECT_EQ(MessageBodyText(summary, html ? "html" : "plain"), QString::fromUtf8(c.text));
        EXPECT_TRUE(summary[QLatin1String(html ? "plain" : "html")].isNull()) << "one body";
    }

    // Sender, subject and date (UTC) come with the build; the recipients are the preview's to add.
    const QJsonObject& summary = summaries.last();
    EXPECT_EQ(Addresses(summary, "from"), QStringList{QStringLiteral("Ann Lee <ann@example.com>")});
    EXPECT_EQ(summary[QLatin1String("subject")].toString(), QStringLiteral("Quarterly figures & plans"));
    // The received text is taken as UTC: 2011-06-21 23:48:10 maps to that epoch second unchanged.
    EXPECT_EQ(summary[QLatin1String("date")].toDouble(), UtcEpoch(2011, 6, 21, 23, 48, 10));
    // The build writes no recipients; it leaves them in m_strCurTo and m_strCurCc for the preview
    // to add.
    EXPECT_EQ(engine.m_strCurTo, engine.m_reader.m_strTo);
    EXPECT_EQ(engine.m_strCurCc, engine.m_reader.m_strCc);
    EXPECT_EQ(engine.m_status.Sender, engine.m_reader.m_strFrom);
    // ItemTime is a file time, and its decimal text must equal the conversion of the received
    // text.
    EXPECT_EQ(QString::number(engine.m_status.ItemTime), OlmDateToFileTimeText(engine.m_reader.m_strReceived));
}

TEST_F(ItemToMessage, ContactsEventsTasksAndNotesBuildFromTheirCurrentRecord)
{
    ScopedTimeZone zone("Asia/Kolkata"); // event, task and note dates are local, contact dates UTC
    COlmEngine& engine = Engine();
    COlmItemReader& reader = engine.m_reader;
    // One reader holds a record of each kind at once; m_nKind alone decides which record the build
    // reads.
    reader.ClearMessageFields();
    reader.m_contact.DisplayName = QStringLiteral("Erin Evans");
    reader.m_contact.ModDate = QStringLiteral("2011-06-21 23:48:10");
    reader.m_contact.Notes = QStringLiteral("<p>Met at the fair.</p>");
    reader.m_contact.NotesPlain = QStringLiteral("Met at the fair.");
    reader.m_event.Summary = QStringLiteral("Budget review");
    reader.m_event.ModDate = QStringLiteral("2011-07-02 02:15:10");
    reader.m_event.DescriptionPlain = QStringLiteral("Bring the figures.");
    reader.m_task.Name = QStringLiteral("Send the figures");
    reader.m_task.ModDate = QStringLiteral("2011-07-02 02:15:10");
    reader.m_task.Note = QStringLiteral("<p>Before Friday.</p>");
    reader.m_note.Title = QStringLiteral("Einkaufsliste");
    reader.m_note.ModDate = QStringLiteral("2011-07-02 02:15:10");
    reader.m_note.NonHTMLText = QStringLiteral("Brot, Käse");
    // Filled to show it is ignored: the note case must still come out as plain text.
    reader.m_note.HtmlText = QStringLiteral("<p>no element fills it</p>");

    struct Case
    {
        int kind;
        const char* subject;
        double date;
        const char* contentType;
        const char* body;
    };
    // Kolkata is UTC+5:30, so the local 2011-07-02 02:15:10 of the event, task and note is
    // 2011-07-01 20:45:10 UTC.
    const double localAsUtc = UtcEpoch(2011, 7, 1, 20, 45, 10);
    // Contacts and tasks carry an HTML body, events and notes a plain one; the contact's date is
    // its ModDate read as UTC.
    const Case cases[] = {
        {ItemKindContacts, "Erin Evans", UtcEpoch(2011, 6, 21, 23, 48, 10), "text/html", "<p>Met at the fair.</p>"},
        {ItemKindCalendar, "Budget review", localAsUtc, "text/plain", "Bring the figures."},
        {ItemKindTasks, "Send the figures", localAsUtc, "text/html", "<p>Before Friday.</p>"},
        {ItemKindNotes, "Einkaufsliste", localAsUtc, "text/plain", "Brot, Käse"}, // a note is never built from HTML
    };
    QStringList paths;
    QList<qint64> itemTimes;
    for (const Case& c : cases) {
        reader.m_nKind = c.kind;
        paths << engine.BuildItemEml(reader, m_noAttachments);
        ASSERT_FALSE(paths.last().isEmpty());
        itemTimes << engine.m_status.ItemTime;
        // Items other than mail leave no recipients for the preview to add.
        EXPECT_TRUE(engine.m_strCurTo.isEmpty());
    }
    const QList<QJsonObject> summaries = ParseMessageFiles(paths);
    for (qsizetype i = 0; i < summaries.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.kind);
        const QJsonObject& summary = summaries[i];
        EXPECT_EQ(summary[QLatin1String("subject")].toString(), QString::fromUtf8(c.subject));
        EXPECT_EQ(summary[QLatin1String("date")].toDouble(), c.date);
        // Items other than mail have no sender.
        EXPECT_TRUE(summary[QLatin1String("from")].toArray().isEmpty());
        EXPECT_EQ(summary[QLatin1String("content_type")].toString(), QLatin1String(c.contentType));
        const bool html = QLatin1String(c.contentType) == QLatin1String("text/html");
        EXPECT_EQ(MessageBodyText(summary, html ? "html" : "plain"), QString::fromUtf8(c.body));
        // ItemTime must be the file time of the same instant the Date header carries.
        EXPECT_EQ(itemTimes[i], FileTimeFromDateTime(QDateTime::fromSecsSinceEpoch(qint64(c.date), Qt::UTC)));
    }
}

TEST_F(ItemToMessage, ExportGateIsAskedOnlyInAnExportRunAndARefusalBuildsNothing)
{
    // With the local zone at UTC+5:30, the date handed to the filter differs visibly from its UTC
    // form.
    ScopedTimeZone zone("Asia/Kolkata");
    OlmItemXml::Mail undated =
        MailFrom(QStringLiteral("Carl Cole"), QStringLiteral("carl@example.org"), QStringLiteral("undated"));
    // With both dates cleared the item has no date at all.
    undated.received.clear();
    undated.sent.clear();
    COlmEngine& engine = OpenItemsForPreview(
        {{InboxMail(0), OlmItemXml::MailXml(MailFrom(QStringLiteral("Ann Lee"), QStringLiteral("ann@example.com"),
                                                     QStringLiteral("Quarterly figures & plans"),
                                                     QStringLiteral("2011-06-21T23:48:10")))},
         {InboxMail(1), OlmItemXml::MailXml(undated)}});
    struct Asked
    {
        QStringList texts;
        QDateTime date;
    };
    QList<Asked> asked;
    CExportSetup setup;
    // Ends in a slash because the export appends relative paths such as "Local/Inbox" directly.
    setup.m_settings.m_strOutputFolder = PathOf(QStringLiteral("out")) + QLatin1Char('/');
    // Records every question the gate is asked and refuses each item.
    setup.m_filter = [&asked](const QString& from, const QString& to, const QString& subject, const QDateTime& date,
                              const QString& messageClass) {
        // The texts are kept in the order sender, recipients, subject, message class.
        asked << Asked{{from, to, subject, messageClass}, date};
        return false;
    };
    const QList<TreeItem> inbox = {engine.TreeItemOfFolderPath(kInboxPath)};
    const CExportCounts counts = engine.RunExport(setup, inbox);
    // Both items are asked about and refused, so both count as left out.
    EXPECT_EQ(counts.m_nLeftOut, 2);
    EXPECT_EQ(counts.m_nSaved, 0);
    ASSERT_EQ(asked.size(), 2);
    const QStringList& dated = asked[0].texts;
    EXPECT_TRUE(dated[0].contains(QStringLiteral("ann@example.com"))) << dated[0].toStdString();
    EXPECT_TRUE(dated[1].contains(QStringLiteral("bob@example.com"))) << dated[1].toStdString();
    EXPECT_EQ(dated[2], QStringLiteral("Quarterly figures & plans"));
    EXPECT_EQ(dated[3], QStringLiteral("IPM.Note"));
    // 23:48:10 UTC plus 5:30 is 05:18:10 local time on the next day.
    EXPECT_EQ(asked[0].date, QDateTime(QDate(2011, 6, 22), QTime(5, 18, 10), Qt::LocalTime));
    EXPECT_FALSE(asked[1].date.isValid()) << "an item without a date is asked about without one";
    EXPECT_TRUE(FilesIn(setup.m_settings.m_strOutputFolder + QStringLiteral("Local/Inbox")).isEmpty())
        << "a refused item writes no file";

    // Accepted, the same items are saved; a preview, outside the run, passes without asking.
    setup.m_filter = [&asked](const QString&, const QString&, const QString&, const QDateTime&, const QString&) {
        asked << Asked{};
        return true;
    };
    // The second run counts afresh.
    asked.clear();
    EXPECT_EQ(engine.RunExport(setup, inbox).m_nSaved, 2);
    EXPECT_EQ(asked.size(), 2);
    ASSERT_EQ(List(kInboxPath).RowCount(), 2);
    // Opening a row for preview builds the message without consulting the gate, so the count stays
    // at two.
    EXPECT_FALSE(OpenRow(0).isEmpty());
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(ItemToMessage, HostileAttachmentAndEntryNamesNeverBecomePaths)
{
    // Attachment names and the entry names their URLs point at, as a hostile archive may carry them.
    struct Case
    {
        QString attachmentName;
        QString entrySuffix;
        QString escapeName; // what a path built from either name would create
    };
    // Each case pairs a parent-relative, absolute or home-relative attachment name with a like
    // entry name; each entry holds its escape name as content, so an extracted file shows which
    // case it came from.
    const QList<Case> cases = {
        {QStringLiteral("../../escaped1"), QStringLiteral("../../../../escaped1"), QStringLiteral("escaped1")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("..\\..\\escaped2.txt"), QStringLiteral("..\\..\\escaped2.txt"),
         QStringLiteral("escaped2.txt")},
        {QStringLiteral("a/../../../escaped3"), QStringLiteral("a/../../../escaped3"), QStringLiteral("escaped3")},
        {QStringLiteral("~/.bashrc"), QStringLiteral("~/.bashrc"), QStringLiteral(".bashrc")},
    };
    OlmItemXml::Mail mail = MailFrom(QStringLiteral("Ann"), QStringLiteral("ann@example.com"), QStringLiteral("s"));
    QList<OlmZipItem> items;
    for (const Case& c : cases) {
        // The attachment URL names exactly this entry, so extraction has to resolve the odd name.
        const QString entry = kInboxAttachments + c.entrySuffix;
        mail.attachments.append(
            {c.attachmentName, QStringLiteral("application/octet-stream"), QStringLiteral("bin"), entry, QString(), 4});
        items.append({entry, c.escapeName.toUtf8()});
    }
    // The mail item goes first, ahead of its attachment entries.
    items.prepend({InboxMail(0), OlmItemXml::MailXml(mail)});
    COlmEngine& engine = OpenItems(items);
    COlmFolderEntry* inbox = engine.m_folderIndex.Find(engine.TreeItemOfFolderPath(kInboxPath));
    ASSERT_TRUE(inbox);
    ASSERT_TRUE(engine.ParseItemAt(COlmEngine::ScratchFolderPath(), OffsetOf(InboxMail(0))));

    CEmlBuildArgs args;
    engine.CollectAttachments(engine.m_reader.m_strAttachmentList, args, *inbox);
    // All five URLs resolve, so no attachment is dropped.
    ASSERT_EQ(args.AttachmentPaths.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].attachmentName.toStdString());
        const QFileInfo file(args.AttachmentPaths[i]);
        // Every file lands directly in the scratch folder, whatever the names say.
        EXPECT_EQ(file.dir(), QDir(COlmEngine::ScratchFolderPath()));
        // The length is fixed at 38 characters, so no part of an archive name reaches the file
        // name.
        EXPECT_EQ(file.fileName().size(), 38) << "extracted files keep their GUID names";
        EXPECT_EQ(ReadWholeFile(file.filePath()), cases[i].escapeName.toUtf8());
    }
    engine.m_pListGrid = nullptr;
    EXPECT_FALSE(engine.BuildItemEml(engine.m_reader, *inbox).isEmpty());
    // With every URL resolved, nothing is left out of the build.
    EXPECT_TRUE(engine.m_failedAttachments.isEmpty());

    // Nothing named after the archive's names exists anywhere a path built from them could lead.
    for (const QString& folder : {COlmEngine::ScratchFolderPath(), WorkFolder(), Base()}) {
        for (const Case& c : cases) {
            for (const QString& name : {c.attachmentName, c.entrySuffix}) {
                // cleanPath collapses "..", so the target is where a joined path would land, e.g.
                // a folder plus "/../../escaped1" resolves two levels up.
                const QString target = QDir::cleanPath(folder + QLatin1Char('/') + name);
                // /etc/passwd exists on the system anyway, so its presence would prove nothing.
                if (target != QLatin1String("/etc/passwd")) {
                    EXPECT_FALSE(QFileInfo::exists(target)) << target.toStdString();
                }
            }
            EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(folder + QLatin1String("/../") + c.escapeName)));
        }
    }
}

TEST_F(ItemToMessage, BodyFilesHoldEveryCodeUnitAndAFailedBuildGivesNoMessage)
{
    COlmEngine& engine = Engine();
    // The embedded NUL must not cut the text short when written.
    const QString text = QStringLiteral("before") + QChar(0) + QStringLiteral("after 中文");
    const QString path = engine.WriteBodyFile(text);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(ReadWholeFile(path), Utf16Le(text)) << "UTF-16LE, no byte-order mark, nothing cut at the zero";
    // An empty text writes no file and gives an empty path.
    EXPECT_TRUE(engine.WriteBodyFile(QString()).isEmpty());

    // A work folder that cannot be made: no body file, no placeholder, no message (and never the
    // bare body file handed on as one).
    CDirUtil::DeleteFolderTree(WorkFolder());
    // A plain file occupies the path, so the folder cannot be created again.
    WriteFile(QStringLiteral("work"), "a file where the folder should be");
    FillMail(engine.m_reader);
    engine.m_reader.m_strHtmlBody = QStringLiteral("<p>body</p>");
    engine.m_reader.m_strHasHtml = QStringLiteral("1E0");
    // With the folder blocked, writing the body file fails.
    EXPECT_TRUE(engine.WriteBodyFile(text).isEmpty());
    // Without a body file the build gives an empty path rather than a message.
    EXPECT_TRUE(engine.BuildItemEml(engine.m_reader, m_noAttachments).isEmpty());
}

namespace {

TEST_F(ItemToMessage, ExportGateWithAFilterSetRefusesTheSendersItLeavesOut)
{
    COlmEngine& engine = OpenItems(
        {{InboxMail(0), OlmItemXml::MailXml(MailFrom(QStringLiteral("Ann Lee"), QStringLiteral("ann@example.com"),
                                                     QStringLiteral("kept")))},
         {InboxMail(1), OlmItemXml::MailXml(MailFrom(QStringLiteral("Carl Cole"), QStringLiteral("carl@example.org"),
                                                     QStringLiteral("left out")))}});
    CMessageFilterSet filter;
    // A sender rule in mode 1 with the text "ann lee"; the results below show Ann Lee's item
    // passes and Carl Cole's does not, so the text matches regardless of case.
    filter.m_sender.m_nMode = 1;
    filter.m_sender.m_texts = {QStringLiteral("ann lee")};
    CExportSetup setup;
    setup.m_settings.m_strOutputFolder = PathOf(QStringLiteral("out")) + QLatin1Char('/');
    // The gate hands each item's fields to the filter set and exports only what it passes.
    setup.m_filter = [&filter](const QString& from, const QString& to, const QString& subject, const QDateTime& date,
                               const QString& messageClass) {
        return filter.Passes(from, to, subject, date, messageClass);
    };
    const CExportCounts counts = engine.RunExport(setup, {engine.TreeItemOfFolderPath(kInboxPath)});
    EXPECT_EQ(counts.m_nSaved, 1);
    EXPECT_EQ(counts.m_nLeftOut, 1);
    // The one saved file sits in the folder named after the archive's Inbox path.
    const QStringList saved = FilesIn(setup.m_settings.m_strOutputFolder + QStringLiteral("Local/Inbox"));
    ASSERT_EQ(saved.size(), 1);
    // Its subject shows that the saved file is Ann Lee's item.
    EXPECT_EQ(ParseMessageFile(setup.m_settings.m_strOutputFolder + QStringLiteral("Local/Inbox/") +
                               saved[0])[QLatin1String("subject")]
                  .toString(),
              QStringLiteral("kept"));
}

} // namespace
