/*
 * Tests the save path from two sides. First it checks the helpers that map a wizard row to export
 * settings, build the end-of-run summary, route the filter pages and check prefixes and
 * destinations. Then it runs whole saves through the main frame's Save command. Each run test
 * opens an archive in SaveRunTest, answers or clicks through the CSaveWizard pages and sends
 * CommandIds::kSave to the frame. It then reads the files written under m_out, mostly through a
 * Python reader, and the texts CMessageBox recorded. CMessageBox::ShownTexts builds up as a test
 * runs, so tests either clear it before counting or read its last entry as the summary.
 */
#include "CProcessingDlg.h"
#include "CProgressBar.h"
#include "CStaticText.h"
#include "SaveRunFixture.h"

#include <unistd.h>

TEST(SaveTypeOutputTest, EachWizardSaveTypeSetsTheEngineOnce)
{
    // One wizard row and the engine settings ApplySaveTypeOutput must leave for it; only rows 5
    // and 6 set a non-zero output target or engine save type.
    struct Case
    {
        int saveType;
        int format;
        int engineSaveType;
        int target;
        bool pstSave;
        bool singleStore;
    };
    const Case cases[] = {
        {1, CExportSettings::kFormatMsg, 0, 0, true, true},     // PST: the writer's store
        {2, CExportSettings::kFormatMsg, 0, 0, true, false},    // MSG by the writer
        {3, CExportSettings::kFormatEml, 0, 0, false, true},    // the mail store
        {4, CExportSettings::kFormatEml, 0, 0, false, false},   // EML files, never an IMAP run
        {5, CExportSettings::kFormatEml, 0, 5, false, false},   // MBOX
        {6, CExportSettings::kFormatEml, 4, 0, false, false},   // IMAP
        {7, CExportSettings::kFormatText, 0, 0, true, false},   // TXT
        {8, CExportSettings::kFormatRtf, 0, 0, true, false},    // RTF
        {9, CExportSettings::kFormatDoc, 0, 0, true, false},    // DOC
        {10, CExportSettings::kFormatHtml, 0, 0, true, false},  // HTML
        {11, CExportSettings::kFormatMhtml, 0, 0, true, false}, // MHTML
        {12, CExportSettings::kFormatPdf, 0, 0, true, false},   // PDF
    };
    // SCOPED_TRACE tags every failure with the row number, so a mismatch inside this twelve-row
    // loop points at its row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saveType);
        // ASSERT_NE ends the test at the first row with no mapping instead of dereferencing a null
        // pointer below.
        const SaveTypeOutput* output = FindSaveTypeOutput(c.saveType);
        ASSERT_NE(output, nullptr);
        // A fresh CExportSettings for each row, so a field set by an earlier row cannot make a
        // later row pass.
        CExportSettings settings;
        ApplySaveTypeOutput(*output, settings);
        EXPECT_EQ(settings.m_nOutputFormat, c.format);
        EXPECT_EQ(settings.m_nSaveType, c.engineSaveType);
        EXPECT_EQ(settings.m_nOutputTarget, c.target);
        EXPECT_EQ(settings.m_bPstSave, c.pstSave);
        EXPECT_EQ(settings.m_bSingleStore, c.singleStore);
    }
    // The valid rows are exactly 1 to 12; the numbers just outside on either side find nothing.
    EXPECT_EQ(FindSaveTypeOutput(13), nullptr);
    EXPECT_EQ(FindSaveTypeOutput(0), nullptr);
}

TEST(SaveSummaryTest, TheTitleAndIconSayHowTheRunEnded)
{
    using Icon = CMessageBox::Icon;
    // One call of CSaveSummary::Of: the counts, the reason why items were not started, and the
    // text and icon expected back.
    struct Case
    {
        CExportCounts counts;
        QString notStarted;
        QString text;
        Icon icon;
        // Without items no total is known and no "Items not started" line is written; with it the
        // line shows items minus saved minus empty, e.g. 9 − 3 − 1 = 5 for the stopped case with a
        // reason.
        std::optional<qint64> items = std::nullopt;
    };
    CExportCounts clean;
    clean.m_nSaved = 3;
    clean.m_nEmpty = 1;
    // failed adds one failure and one warning to clean, so its summary gains the warning count,
    // the failure count and the failure text indented by two spaces.
    CExportCounts failed = clean;
    failed.AddFailure(QStringLiteral("Inbox \"x\": cannot write"));
    failed.m_nWarned = 1;
    CExportCounts stopped = clean;
    stopped.m_bStopped = true;
    // broken keeps failed's counts and adds a reason, which moves into the title as "Saving
    // stopped: <reason>." ahead of the kept-items sentence.
    CExportCounts broken = failed;
    broken.m_strBroken = QStringLiteral("The disk is full (/out)");
    // Two pages were printing when Stop came: they are not failures.
    CExportCounts interrupted = stopped;
    // The 2 interrupted items get no line of their own; with 10 items they fall inside the 10 − 3
    // − 1 = 6 not started.
    interrupted.m_nInterrupted = 2;
    // The fifth case saved nothing and has a reason: the title becomes "could not be started" and
    // the reason follows indented, with no not-started count although 10 items were known. The
    // last case has saved plus empty equal to the total, 3 + 1 = 4, so no not-started line is
    // added.
    const Case cases[] = {
        {clean, QString(), QStringLiteral("Saving completed.\r\nItems saved: 3\r\nEmpty items skipped: 1"),
         Icon::Information},
        {failed, QString(),
         QStringLiteral("Saving completed, but some items could not be saved.\r\nItems saved: 3\r\n"
                        "Items saved with a warning: 1\r\nEmpty items skipped: 1\r\nItems failed: 1\r\n"
                        "  Inbox \"x\": cannot write"),
         Icon::Warning},
        {stopped, QString(),
         QStringLiteral("Saving stopped. The items saved so far are kept.\r\nItems saved: 3\r\n"
                        "Empty items skipped: 1"),
         Icon::Warning},
        {broken, QString(),
         QStringLiteral("Saving stopped: The disk is full (/out). The items saved so far are kept.\r\n"
                        "Items saved: 3\r\nItems saved with a warning: 1\r\nEmpty items skipped: 1\r\n"
                        "Items failed: 1\r\n  Inbox \"x\": cannot write"),
         Icon::Warning},
        {CExportCounts(), QStringLiteral("No such destination folder"),
         QStringLiteral("Saving could not be started.\r\nItems saved: 0\r\n  No such destination folder"),
         Icon::Warning, 10},
        {interrupted, QString(),
         QStringLiteral("Saving stopped. The items saved so far are kept.\r\nItems saved: 3\r\n"
                        "Empty items skipped: 1\r\nItems not started: 6"),
         Icon::Warning, 10},
        {stopped, QStringLiteral("Archive b: the folder cannot be made"),
         QStringLiteral("Saving stopped: Archive b: the folder cannot be made. The items saved so far are kept.\r\n"
                        "Items saved: 3\r\nEmpty items skipped: 1\r\nItems not started: 5\r\n"
                        "  Archive b: the folder cannot be made"),
         Icon::Warning, 9},
        {clean, QString(), QStringLiteral("Saving completed.\r\nItems saved: 3\r\nEmpty items skipped: 1"),
         Icon::Information, 4},
    };
    for (const Case& c : cases) {
        const CSaveSummary summary = CSaveSummary::Of(c.counts, c.notStarted, c.items);
        EXPECT_EQ(summary.m_strText, c.text);
        // Streaming the text makes a wrong icon report which summary it came with.
        EXPECT_EQ(summary.m_icon, c.icon) << qPrintable(c.text);
    }
}

TEST(SaveWizardPagesTest, FilterPageRoutesByTypeAndPrefixChecksRunInOrder)
{
    // Routing by save type: type 1 goes to page 2, type 5 to page 5, type 6 to page 4, and every
    // other type to page 3.
    const std::pair<int, int> routes[] = {{1, 2}, {2, 3}, {3, 3}, {4, 3},  {5, 5},  {6, 4},
                                          {7, 3}, {8, 3}, {9, 3}, {10, 3}, {11, 3}, {12, 3}};
    for (const auto& [type, page] : routes)
        EXPECT_EQ(CDlgSaving2::NextPageOf(type), page) << type;

    const QString chars = QStringLiteral("Prefix can't contain any of the following characters:\r\n\\/:*?\"<>|");
    // The checks run in this order: empty first, then forbidden characters, then length. Ten
    // characters is the longest prefix accepted; eleven is refused.
    const std::pair<QString, QString> prefixes[] = {
        {QString(), QStringLiteral("Please provide prefix")},
        {QStringLiteral("a/b"), chars},
        {QStringLiteral("abcdefghij/"), chars}, // the characters before the length
        {QStringLiteral("abcdefghijk"), QStringLiteral("Prefix cannot be greater than 10 characters")},
        {QStringLiteral("abcdefghij"), QString()},
    };
    for (const auto& [prefix, error] : prefixes)
        EXPECT_EQ(CDlgSaving2_1::PrefixError(prefix), error) << prefix.toStdString();
}

TEST(SaveWizardPagesTest, BlankTextFilterEntriesAreNoEntries)
{
    // ShownTexts keeps texts from earlier steps, so it is cleared before the count checked below.
    CMessageBox::ClearShownTexts();
    CTextFilterPage page;
    // With mode 2 the page needs a non-blank entry; an empty and a whitespace-only item do not
    // count, so Validate refuses and shows kAddItem exactly once.
    page.m_wndMode->setCurrentIndex(2);
    page.AddItem(QString());
    page.AddItem(QStringLiteral("  "));
    EXPECT_FALSE(page.Validate());
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{CTextFilterPage::kAddItem});
    // Once a real entry is added, Validate passes and m_items holds only that entry, so neither
    // blank entry was stored.
    page.AddItem(QStringLiteral("ann"));
    EXPECT_TRUE(page.Validate());
    EXPECT_EQ(page.m_items, QStringList{QStringLiteral("ann")});
}

// Writes an executable stand-in for Ghostscript into `folder`.
static void WriteFakeGhostscript(const QString& folder, const QByteArray& body)
{
    QDir().mkpath(folder);
    // Named gs so that a PATH made of just this folder finds it.
    QFile gs(folder + QStringLiteral("/gs"));
    ASSERT_TRUE(gs.open(QIODevice::WriteOnly));
    gs.write("#!/bin/sh\n" + body + "\n");
    gs.close();
    // Owner execute permission lets the shell run the file through its #!/bin/sh line.
    gs.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(SaveWizardPagesTest, ThePdfRowNeedsAGhostscriptThatRuns)
{
    QTemporaryDir dir;
    // none holds no gs, broken holds one that exits with status 1, and working holds one that
    // prints a version for --version and exits 0.
    const QString none = dir.filePath(QStringLiteral("none"));
    const QString broken = dir.filePath(QStringLiteral("broken"));
    const QString working = dir.filePath(QStringLiteral("working"));
    QDir().mkpath(none);
    WriteFakeGhostscript(broken, "exit 1");
    WriteFakeGhostscript(working, "[ \"$1\" = --version ] && echo 10.00.0; exit 0");
    // Kept so the last line can put the real PATH back for the tests that follow.
    const QByteArray path = qgetenv("PATH");
    // The one on the path first; then the one recorded in the settings file, gone since.
    const std::pair<QString, bool> cases[] = {{none, false}, {broken, false}, {working, true}, {broken, false}};
    for (const auto& [folder, accepted] : cases) {
        SCOPED_TRACE(folder.toStdString());
        // PATH is only this folder, so the gs found, if any, is the one written here.
        qputenv("PATH", QFile::encodeName(folder));
        CMessageBox::ClearShownTexts();
        CSaveChoices choices;
        CDlgSaving1 page(choices);
        ASSERT_TRUE(page.SelectLabel(QStringLiteral("PDF file")));
        // OnWizardNext returns 0 to move on and -1 to stay on the page; a refused PDF row leaves
        // m_nSaveType at 0 and shows a text naming Ghostscript.
        EXPECT_EQ(page.OnWizardNext(), accepted ? 0 : -1);
        EXPECT_EQ(choices.m_nSaveType, accepted ? CSaveChoices::kPdf : 0);
        EXPECT_EQ(CMessageBox::ShownTexts().join(QString()).contains(QStringLiteral("Ghostscript")), !accepted);
    }
    qputenv("PATH", path);
}

TEST(SaveWizardPagesTest, DestinationMustBeGivenAndWritable)
{
    QTemporaryDir dir;
    // An empty path gives kProvidePath, a path that does not exist gives kNotWritable, and an
    // existing writable folder gives an empty string, meaning no error.
    EXPECT_EQ(CDlgSaving3::DestinationError(QString()), CDlgSaving3::kProvidePath);
    EXPECT_EQ(CDlgSaving3::DestinationError(dir.filePath(QStringLiteral("missing"))), CDlgSaving3::kNotWritable);
    EXPECT_EQ(CDlgSaving3::DestinationError(dir.path()), QString());
}

TEST_F(SaveRunTest, ACaptionRowOrNoRowIsRefusedAndNothingIsStored)
{
    OpenFixture();
    // The real wizard runs here; WhenModalShown drives the sheet once OnCommand shows it modally.
    Save().m_wizard = [](QWidget* parent) { return CSaveWizard::Run(parent); };
    WhenModalShown<CMirelPropSheet>([](CMirelPropSheet* sheet) {
        // Next with no row chosen is refused with kSelectSaveType, the first recorded text.
        sheet->button(QWizard::NextButton)->click();
        // processEvents lets the click's handlers finish before the page index is read.
        QCoreApplication::processEvents();
        auto* type = qobject_cast<CDlgSaving1*>(sheet->page(0));
        // Multiple Files is a caption row: choosing it is refused the same way, giving the second
        // kSelectSaveType, and the sheet stays on page 0.
        ASSERT_TRUE(type->SelectLabel(QStringLiteral("Multiple Files")));
        sheet->button(QWizard::NextButton)->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet->GetActiveIndex(), 0);
        // PDF without Ghostscript keeps the page too.
        type->m_hasGhostscript = [] { return false; };
        ASSERT_TRUE(type->SelectLabel(QStringLiteral("PDF file")));
        sheet->button(QWizard::NextButton)->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet->GetActiveIndex(), 0);
        // Cancel closes the sheet, so OnCommand returns without a run and nothing is written under
        // m_out.
        sheet->button(QWizard::CancelButton)->click();
    });
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));
    const QStringList texts = CMessageBox::ShownTexts();
    // Exactly three texts: two save-type refusals and one about Ghostscript, with no summary
    // because no run began.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], CDlgSaving1::kSelectSaveType);
    EXPECT_EQ(texts[1], CDlgSaving1::kSelectSaveType);
    EXPECT_TRUE(texts[2].contains(QStringLiteral("Ghostscript")));
    EXPECT_TRUE(FilesBelow(m_out, QString()).isEmpty());
}

TEST_F(SaveRunTest, SaveWhileBusyAsksToStopFirst)
{
    OpenFixture();
    bool asked = false;
    // The lambda only records that it was called; while busy it must never be reached.
    Save().m_wizard = [&asked](QWidget*) {
        asked = true;
        return std::optional<CSaveChoices>();
    };
    {
        // CBusyScope keeps Ops busy until the block closes, so Save shows kStopFirst instead of
        // opening the wizard.
        CBusyScope busy(Ops());
        ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));
    }
    EXPECT_FALSE(asked);
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList({CArchiveOperations::kStopFirst}));
}

TEST_F(SaveRunTest, NothingCheckedAsksForFolders)
{
    OpenFixture();
    // Unchecking the root and every folder key of the first engine leaves nothing chosen, and Save
    // answers with kSelectFolders alone.
    Tree()->SetChecked(Ops().m_engines.front()->m_hRootItem, false);
    for (TreeItem key : std::as_const(Ops().m_engines.front()->m_folderKeys))
        Tree()->SetChecked(key, false);
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList({CSaveRun::kSelectFolders}));
}

TEST_F(SaveRunTest, TheWizardSavesEveryItemAsEmlFilesAndTheSummarySaysHowMany)
{
    OpenFixture();
    DriveWizard(QStringLiteral("EML file"), false);
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));

    const QStringList files = FilesBelow(m_out, QStringLiteral(".eml"));
    EXPECT_EQ(files.size(), m_expected.size());
    // A Python reader parses every message under m_out. Comparing the sorted subjects checks
    // content, not only the file count, and each message must parse with zero defects.
    const QJsonArray messages = RunPython(kReadMessages, {m_out}).array();
    EXPECT_EQ(SortedSubjects(messages).join(QLatin1Char('|')).toStdString(),
              m_expected.join(QLatin1Char('|')).toStdString());
    for (const auto& message : messages)
        EXPECT_EQ(message.toObject()[QStringLiteral("defects")].toInt(), 0);
    ASSERT_FALSE(CMessageBox::ShownTexts().isEmpty());
    const QString summary = CMessageBox::ShownTexts().last();
    // The summary is exactly the completed title followed by Saved(), so no failure, warning or
    // not-started line may appear.
    EXPECT_EQ(summary, CSaveSummary::kCompleted + QStringLiteral("\r\n") + Saved());
    EXPECT_FALSE(Ops().IsBusy());
    // The progress line ends at M of M, where M is the expected item count.
    EXPECT_EQ(frame->ProcessingDialog()->m_wndLine3->text(),
              QStringLiteral("Items done: %1 of %1").arg(m_expected.size()));
}

// "Items done: N of M": M is every item of the run from the first text on (the records of the
// contacts, calendar, tasks and notes files counted, directory entries not), N and the bar only
// grow, and the run ends at M of M.
TEST_F(SaveRunTest, ItemsDoneCountsTowardsOneTotalKnownBeforeTheFirstItem)
{
    // items adds up ExportedSubjects of both archives, with 5 and 9 messages; this is the total
    // the progress line must show from its first text.
    qsizetype items = 0;
    for (const int messages : {5, 9}) {
        OlmFixtureOptions options;
        options.messages = messages;
        OlmFixtureBuilder builder(options);
        const QString path = m_dir.filePath(QStringLiteral("%1.olm").arg(messages));
        ASSERT_TRUE(builder.WriteTo(path));
        items += builder.ExportedSubjects().size();
        OpenOne(path);
    }
    ASSERT_EQ(Ops().m_engines.size(), 2u);
    AnswerWizard(CSaveChoices::kEml);

    // What the window shows, brought up to date and looked at after every step of each engine.
    CProcessingDlg* dialog = frame->ProcessingDialog();
    QStringList texts;
    QList<int> bars;
    // look refreshes the dialog through ShowProgress unless it still shows kCountingItems. It then
    // records each new "Items done" text with the bar value beside it, skipping repeats so the
    // list holds one entry per change.
    const auto look = [&] {
        if (dialog->m_wndLine3->text() != CSaveRun::kCountingItems)
            Save().ShowProgress();
        const QString text = dialog->m_wndLine3->text();
        if (text.startsWith(QStringLiteral("Items done: ")) && (texts.isEmpty() || texts.last() != text)) {
            texts << text;
            bars << dialog->m_progress->value();
        }
    };
    for (const auto& engine : Ops().m_engines) {
        // Each engine's stop hook is wrapped: the original still decides whether to stop, and look
        // runs after every poll to sample the dialog during the run.
        std::function<bool()> pump = engine->Hooks().stop;
        engine->Hooks().stop = [pump, look] {
            const bool stop = pump();
            look();
            return stop;
        };
    }
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));
    // One more look after the run catches the final text.
    look();

    // More than ten distinct texts shows the display changed during the run, not only at its ends.
    ASSERT_GT(texts.size(), 10) << qPrintable(texts.join(QLatin1Char('\n')));
    EXPECT_EQ(texts.first(), QStringLiteral("Items done: 0 of %1").arg(items));
    EXPECT_EQ(texts.last(), QStringLiteral("Items done: %1 of %1").arg(items));
    EXPECT_EQ(bars.last(), 100);
    int done = 0;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        EXPECT_TRUE(texts[i].endsWith(QStringLiteral(" of %1").arg(items)));
        // section with a space separator takes the third word, e.g. "Items done: 7 of 14" gives 7.
        const int now = texts[i].section(QLatin1Char(' '), 2, 2).toInt();
        // Neither the done count nor the bar may go back from one sample to the next.
        EXPECT_GE(now, done);
        EXPECT_GE(bars[i], i > 0 ? bars[i - 1] : 0);
        done = now;
    }
    EXPECT_TRUE(CMessageBox::ShownTexts().last().contains(QStringLiteral("Items saved: %1").arg(items)));
    // A save that prints no PDF leaves no folder of the PDF chain behind.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("data/olmviewer"))));
}

TEST_F(SaveRunTest, TheWizardSavesEveryItemIntoOneMboxFile)
{
    OpenFixture();
    DriveWizard(QStringLiteral("MBOX file"), true);
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));

    const QStringList files = FilesBelow(m_out, QString());
    // With MBOX every item goes into one file named after the archive, a.mbox, and nothing else is
    // written under m_out.
    ASSERT_EQ(files, QStringList({m_out + QStringLiteral("/a.mbox")}));
    const QJsonArray messages = RunPython(kReadMbox, {files.first()}).array();
    EXPECT_EQ(SortedSubjects(messages).join(QLatin1Char('|')).toStdString(),
              m_expected.join(QLatin1Char('|')).toStdString());
    EXPECT_TRUE(CMessageBox::ShownTexts().last().contains(Saved()));
}

TEST_F(SaveRunTest, TheStoreRowFillsAMaildirTreeReadableByMailClients)
{
    OpenFixture();
    AnswerWizard(CSaveChoices::kStore);
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));
    // In a folder named after the archive, not spread over the destination as hidden folders.
    EXPECT_EQ(QDir(m_out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("a")});
    // The Python Maildir reader counts the messages in the a folder, and the count must match
    // every expected item.
    EXPECT_EQ(RunPython(kReadMaildir, {m_out + QStringLiteral("/a")}).object()[QStringLiteral("count")].toInt(),
              m_expected.size());
    EXPECT_TRUE(CMessageBox::ShownTexts().last().contains(Saved()));
}

TEST_F(SaveRunTest, StopInTheMiddleKeepsWhatWasSavedAndSaysSo)
{
    // Forty messages leave room for the run to stop partway.
    OpenFixture(40);
    AnswerWizard(CSaveChoices::kEml);
    g_nPumpCalls = 0;
    // The count before the first item asks the pump too.
    g_nStopAfter = 40;
    // StoppingPump replaces the first engine's stop hook, so the run ends before every item is
    // saved.
    Ops().m_engines.front()->Hooks().stop = StoppingPump;
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));

    // The saved count is taken from disk and must lie strictly between none and all.
    const int saved = int(FilesBelow(m_out, QStringLiteral(".eml")).size());
    EXPECT_GT(saved, 0);
    EXPECT_LT(saved, m_expected.size());
    const QString summary = CMessageBox::ShownTexts().last();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Saving stopped. The items saved so far are kept.")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Items saved: %1").arg(saved))) << summary.toStdString();
    // Every item not saved is reported as not started, so saved plus not started equals the
    // expected total.
    EXPECT_TRUE(summary.contains(QStringLiteral("Items not started: %1").arg(m_expected.size() - saved)))
        << summary.toStdString();
    // The progress line stops at the saved count, with the full expected count still as its total.
    EXPECT_EQ(frame->ProcessingDialog()->m_wndLine3->text(),
              QStringLiteral("Items done: %1 of %2").arg(saved).arg(m_expected.size()));
}

TEST_F(SaveRunTest, AFilterOnSenderAndADateRangeSavesOnlyTheMatchingItems)
{
    OlmFixtureOptions options;
    options.messages = 20;
    OlmFixtureBuilder builder(options);
    const QString path = m_dir.filePath(QStringLiteral("a.olm"));
    ASSERT_TRUE(builder.WriteTo(path));
    OpenOne(path);
    // The mail runs one a minute across midnight UTC: the range is the local day of the first.
    const QDate day = QDateTime::fromString(builder.Mails().first().mail.received + QLatin1Char('Z'), Qt::ISODate)
                          .toLocalTime()
                          .date();
    // expected holds the subjects of mails whose local receipt date is that day; only the date
    // decides it, so the From filter with ANN must keep every one of them.
    QStringList expected;
    for (const OlmFixtureMail& mail : builder.Mails()) {
        const QDateTime received =
            QDateTime::fromString(mail.mail.received + QLatin1Char('Z'), Qt::ISODate).toLocalTime();
        if (received.date() == day)
            expected << mail.mail.subject;
    }
    std::sort(expected.begin(), expected.end());
    // The day must split the mails, keeping at least one and leaving out at least one, or the date
    // filter would prove nothing.
    ASSERT_GT(expected.size(), 0);
    ASSERT_LT(expected.size(), 20);

    Save().m_wizard = [day, this](QWidget* parent) {
        WhenModalShown<CMirelPropSheet>([day, this](CMirelPropSheet* sheet) {
            ASSERT_TRUE(qobject_cast<CDlgSaving1*>(sheet->page(0))->SelectLabel(QStringLiteral("EML file")));
            sheet->button(QWizard::NextButton)->click();
            QCoreApplication::processEvents();
            auto* filters = qobject_cast<CDlgSaving2*>(sheet->page(1));
            // "Contains" with an empty list is refused on its own tab.
            filters->m_toFilter->m_wndMode->setCurrentIndex(1);
            sheet->button(QWizard::NextButton)->click();
            QCoreApplication::processEvents();
            EXPECT_EQ(sheet->GetActiveIndex(), 1);
            EXPECT_EQ(filters->m_wndTabs->currentIndex(), 1);
            // To goes back to mode 0 so its empty list no longer blocks Next.
            filters->m_toFilter->m_wndMode->setCurrentIndex(0);
            filters->m_fromFilter->m_wndMode->setCurrentIndex(1);
            filters->m_fromFilter->AddItem(QStringLiteral("ANN"));
            filters->m_dateFilter->m_wndMode->setCurrentIndex(1);
            ASSERT_TRUE(filters->m_dateFilter->AddRange(QStringLiteral("a"), QStringLiteral("b"),
                                                        QDateTime(day, QTime(0, 0)),
                                                        QDateTime(day, QTime(23, 59, 59))));
            // The same range again returns false and shows kAlreadyPresent, the second recorded
            // text.
            EXPECT_FALSE(filters->m_dateFilter->AddRange(QStringLiteral("a"), QStringLiteral("b"),
                                                         QDateTime(day, QTime(0, 0)),
                                                         QDateTime(day, QTime(23, 59, 59))));
            sheet->button(QWizard::NextButton)->click();
            QCoreApplication::processEvents();
            // With the filters valid, Next moves to page 3, the page NextPageOf gives for the EML
            // type.
            ASSERT_EQ(sheet->GetActiveIndex(), 3);
            // The queued answer is taken by the folder dialog that the browse button opens, and
            // the destination becomes m_out.
            CShell::QueueDialogAnswer(m_out);
            sheet->page(3)->findChild<QPushButton*>(QStringLiteral("browse"))->click();
            sheet->button(QWizard::FinishButton)->click();
        });
        return CSaveWizard::Run(parent);
    };
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));

    const QJsonArray messages = RunPython(kReadMessages, {m_out}).array();
    EXPECT_EQ(SortedSubjects(messages).join(QLatin1Char('|')).toStdString(),
              expected.join(QLatin1Char('|')).toStdString());
    const QStringList texts = CMessageBox::ShownTexts();
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts[0], CTextFilterPage::kAddItem);
    EXPECT_EQ(texts[1], CDateFilterPage::kAlreadyPresent);
    EXPECT_TRUE(texts.last().contains(QStringLiteral("Items saved: %1").arg(expected.size())));
    // The summary gains an "Items skipped by the filter" line for the mails outside the range.
    EXPECT_TRUE(texts.last().contains(QStringLiteral("Items skipped by the filter: ")));
}

// A full disk (a device that is always full stands in for it): the save stops at the first
// message, says the disk is full and counts every item once.
TEST_F(SaveRunTest, AFullDiskStopsTheSaveAndSaysSo)
{
    OpenFixture();
    // a.mbox, the file the MBOX run writes, becomes a symlink to /dev/full, where every write
    // fails with ENOSPC; ::symlink returns 0 on success.
    ASSERT_EQ(::symlink("/dev/full", QFile::encodeName(m_out + QStringLiteral("/a.mbox")).constData()), 0);
    AnswerWizard(CSaveChoices::kMbox);
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));

    // Five lines are expected: the title, saved 0, failed equal to every item, then the system's
    // error text.
    const QStringList lines = CMessageBox::ShownTexts().last().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5) << qPrintable(lines.join(QLatin1Char('\n')));
    EXPECT_EQ(lines[0], QStringLiteral("Saving stopped: The disk is full (") + m_out +
                            QStringLiteral("). The items saved so far are kept."));
    EXPECT_EQ(lines[1], QStringLiteral("Items saved: 0"));
    // Every item counts as failed once and none as saved.
    EXPECT_EQ(lines[2], QStringLiteral("Items failed: %1").arg(m_expected.size()));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("No space left on device"))) << qPrintable(lines[3]);
}
