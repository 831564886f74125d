#include "AttachmentDigests.h"
#include "CDlgImapSettings.h"
#include "CProcessingDlg.h"
#include "CStaticText.h"
#include "DovecotServer.h"
#include "FileSizeLimit.h"
#include "ImapMailboxName.h"
#include "PstJudge.h"
#include "SaveRunFixture.h"
#include "TempFolder.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// The saved and failed counts of a summary.
std::pair<int, int> SavedAndFailed(const QString& summary)
{
    const QRegularExpression counts(QStringLiteral("Items saved: (\\d+)\r\nItems failed: (\\d+)\r\n"));
    const QRegularExpressionMatch match = counts.match(summary);
    return {match.captured(1).toInt(), match.captured(2).toInt()};
}

// The count after a label of a summary ("Items saved: "), 0 when the summary has no such line.
int SummaryCount(const QString& summary, const QString& label)
{
    const QRegularExpression line(QStringLiteral("(?:^|\r\n)") + QRegularExpression::escape(label) +
                                  QStringLiteral("(\\d+)"));
    return line.match(summary).captured(1).toInt();
}

// Stand-ins for the PDF chain's helper programs in the folder: the HTML printer runs the shell
// script given, and the converter is only looked for.
void WritePdfStandIns(const QString& folder, const QByteArray& printerScript)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [name, body] :
         {std::pair{"/PrintHtml", printerScript}, std::pair{"/pspdf", QByteArray("exit 1")}}) {
        QFile program(folder + QLatin1String(name));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n" + body + '\n');
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// An HTML printer that prints the first pages at once and holds every later one, touching the
// marker file when it does.
QByteArray HoldingPrinterScript(int printed, const QString& heldMarker)
{
    QByteArray script = R"(n=0
while IFS= read -r line; do
  n=$((n + 1))
  if [ "$n" -gt PRINTED ]; then touch 'MARKER'; continue; fi
  id=$(printf '%s' "$line" | cut -f2)
  encoded=$(printf '%s' "$line" | cut -f3)
  job=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(sys.argv[1]))' "$encoded")
  printf '%%PDF-1.4 body\n%%%%EOF\n' > "${job}temp"
  printf 'DONE\t%s\t0\t12\t34\n' "$id"
done)";
    return script.replace("PRINTED", QByteArray::number(printed)).replace("MARKER", QFile::encodeName(heldMarker));
}

// Counts the paint events of the window it watches.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(int* count) : m_count(count) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++*m_count;
        return false;
    }

private:
    int* m_count;
};

// The texts a label showed each time it was painted, each once in a row.
class PaintedTexts : public QObject
{
public:
    explicit PaintedTexts(QLabel* label) : m_label(label) { label->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && (m_texts.isEmpty() || m_texts.last() != m_label->text()))
            m_texts << m_label->text();
        return false;
    }
    QStringList m_texts;

private:
    QLabel* m_label;
};

} // namespace

TEST_F(SaveRunTest, TheCompanyAccountRowUploadsEveryItemToTheImapServer)
{
    DovecotServer server(true);
    const QString error = server.Start();
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    OpenFixture();
    CSaveChoices start;
    start.m_strImapCaFile = server.CaFile();
    const int port = server.PlainPort();
    Save().m_wizard = [start, port](QWidget* parent) {
        WhenModalShown<CMirelPropSheet>([port](CMirelPropSheet* sheet) {
            ASSERT_TRUE(
                qobject_cast<CDlgSaving1*>(sheet->page(0))->SelectLabel(QStringLiteral("Company IMAP Account")));
            sheet->button(QWizard::NextButton)->click();
            QCoreApplication::processEvents();
            sheet->button(QWizard::NextButton)->click();
            QCoreApplication::processEvents();
            ASSERT_EQ(sheet->GetActiveIndex(), 4);
            auto* page = qobject_cast<CDlgImapSettings*>(sheet->page(4));
            EXPECT_TRUE(page->m_wndServer->isVisible());
            EXPECT_FALSE(page->m_wndExcludeDeleted->isVisible());
            page->m_wndLogin->setText(QLatin1String(DovecotServer::kUser));
            page->m_wndPassword->setText(QStringLiteral("wrong"));
            page->m_wndServer->setText(QStringLiteral("127.0.0.1/x"));
            page->m_wndPort->setText(QString::number(port));
            sheet->button(QWizard::FinishButton)->click();
            EXPECT_EQ(CMessageBox::ShownTexts().value(0), CDlgImapSettings::kConnectFailed);
            page->m_wndServer->setText(QStringLiteral("127.0.0.1"));
            sheet->button(QWizard::FinishButton)->click();
            EXPECT_EQ(CMessageBox::ShownTexts().value(1), CDlgImapSettings::kLoginFailed);
            page->m_wndPassword->setText(QLatin1String(DovecotServer::kPassword));
            sheet->button(QWizard::FinishButton)->click();
        });
        return CSaveWizard::Run(parent, start);
    };
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));

    ASSERT_EQ(CMessageBox::ShownTexts().size(), 3);
    EXPECT_TRUE(CMessageBox::ShownTexts().last().contains(Saved())) << qPrintable(CMessageBox::ShownTexts().last());
    int uploaded = 0;
    for (const QString& mailbox : server.Mailboxes()) {
        for (int uid = 1; !server.Fetch(EncodeImapMailboxName(mailbox), uid).isEmpty(); ++uid)
            ++uploaded;
    }
    EXPECT_EQ(uploaded, m_expected.size());
}

// The server speaks TLS from the first byte on a port other than 993: the run finds that out,
// saying so in the "Processing..." window meanwhile, and uploads every item.
TEST_F(SaveRunTest, AnImplicitTlsPortOtherThan993TakesEveryItemAndTheWindowSaysConnectingFirst)
{
    DovecotServer server(true);
    const QString error = server.Start();
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    OpenFixture();
    CSaveChoices choices;
    choices.m_nSaveType = CSaveChoices::kImap;
    choices.m_strServer = QStringLiteral("127.0.0.1");
    choices.m_nPort = server.TlsPort();
    choices.m_strLogin = QLatin1String(DovecotServer::kUser);
    choices.m_strPassword = QLatin1String(DovecotServer::kPassword);
    choices.m_strImapCaFile = server.CaFile();
    Save().m_wizard = [choices](QWidget*) { return std::optional<CSaveChoices>(choices); };
    PaintedTexts status(frame->ProcessingDialog()->m_wndLine2);
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));

    ASSERT_EQ(CMessageBox::ShownTexts().size(), 1);
    EXPECT_TRUE(CMessageBox::ShownTexts().last().contains(Saved())) << qPrintable(CMessageBox::ShownTexts().last());
    EXPECT_EQ(server.MessageCount(), m_expected.size());
    ASSERT_FALSE(status.m_texts.isEmpty());
    EXPECT_EQ(status.m_texts.first(), CSaveRun::kConnecting) << qPrintable(status.m_texts.join(QLatin1Char('|')));
    EXPECT_TRUE(status.m_texts.last().startsWith(QStringLiteral("Saving Folder : ")))
        << qPrintable(status.m_texts.join(QLatin1Char('|')));
}

#ifdef OLM_SHIPPED_WRITER
TEST_F(SaveRunTest, TheWriterProgramConvertsEveryItemToTextFiles)
{
    OpenFixture();
    AnswerWizard(CSaveChoices::kTxt);
    Save().m_strWriterProgram = QStringLiteral(OLM_SHIPPED_WRITER);
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));

    EXPECT_EQ(FilesBelow(m_out, QStringLiteral(".txt")).size(), m_expected.size());
    EXPECT_TRUE(CMessageBox::ShownTexts().last().contains(Saved())) << qPrintable(CMessageBox::ShownTexts().last());
    // The last item's hand-off files went with the run.
    EXPECT_EQ(FilesBelow(GetTempFolderPath(), QStringLiteral("11comtextqz.t")), QStringList());
    EXPECT_EQ(FilesBelow(WorkBase(), QString()), QStringList());
}
#endif

#ifdef OLM_SHIPPED_WRITER
TEST_F(SaveRunTest, APstSaveStoresEveryItemInOneNewStore)
{
    OpenFixture();
    AnswerWizard(CSaveChoices::kPst);
    Save().m_strWriterProgram = QStringLiteral(OLM_SHIPPED_WRITER);
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));

    EXPECT_EQ(FilesBelow(m_out, QStringLiteral(".PST")).size(), 1);
    EXPECT_TRUE(CMessageBox::ShownTexts().last().contains(Saved())) << qPrintable(CMessageBox::ShownTexts().last());
    EXPECT_FALSE(Ops().IsBusy());
}

TEST_F(SaveRunTest, AWriterThatCannotStartIsReportedAsNotStartedWithItsReason)
{
    OpenFixture();
    Save().m_strWriterProgram = m_out + QStringLiteral("/no such writer");
    // A PST save starts the writer for its store; the conversions and PDF once for the run.
    const std::pair<int, const char*> cases[] = {
        {CSaveChoices::kPst, "Some problem occurs while saving: Unable to open outlook engne"},
        {CSaveChoices::kTxt, "The writer program cannot be started: Unable to open outlook engne"},
        {CSaveChoices::kPdf, "The writer program cannot be started: Unable to open outlook engne"},
    };
    for (const auto& [type, reason] : cases) {
        SCOPED_TRACE(type);
        AnswerWizard(type);
        ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));
        EXPECT_EQ(CMessageBox::ShownTexts().last(), CSaveSummary::kNotStarted + QStringLiteral("\r\nItems saved: 0") +
                                                        QStringLiteral("\r\n  ") + QLatin1String(reason));
        EXPECT_FALSE(Ops().IsBusy());
    }
    EXPECT_TRUE(FilesBelow(m_out, QString()).isEmpty());
}

// The writer ends in the middle of a PST save: what the store holds is saved, everything after
// it is counted as not saved, and the summary says why.
TEST_F(SaveRunTest, AWriterThatEndsStopsTheSaveAndEveryItemIsCountedOnce)
{
    OpenFixture();
    AnswerWizard(CSaveChoices::kPst);
    Save().m_strWriterProgram = QStringLiteral(OLM_WRITER_DOUBLE);
    // Open the store, select the folder, store two items, then die.
    qputenv("OLM_WRITER_DOUBLE_ANSWERS", "1,1,1,1,kill");
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));
    qunsetenv("OLM_WRITER_DOUBLE_ANSWERS");

    const QString summary = CMessageBox::ShownTexts().last();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Saving stopped: The writer program ended unexpectedly. "
                                                  "The items saved so far are kept.")))
        << qPrintable(summary);
    const auto [saved, failed] = SavedAndFailed(summary);
    EXPECT_GT(saved, 0) << qPrintable(summary);
    EXPECT_EQ(saved + failed, m_expected.size()) << qPrintable(summary);
}
#endif

#ifdef OLM_SHIPPED_WRITER
namespace {

// The attachments of every message of a PST file, as libpff's bindings read them.
AttachmentDigests::BySubject PstDigests(const QString& folder)
{
    AttachmentDigests::BySubject digests;
    const QStringList files = FilesBelow(folder, QStringLiteral(".PST"));
    EXPECT_EQ(files.size(), 1) << qPrintable(folder);
    const QJsonObject dump = PstJudge::Pypff(files.value(0));
    for (const QJsonValue& box : dump[QStringLiteral("folders")].toArray()) {
        for (const QJsonValue& message : box[QStringLiteral("messages")].toArray()) {
            QStringList& list = digests[message[QStringLiteral("subject")].toString()];
            for (const QJsonValue& attachment : message[QStringLiteral("attachments")].toArray())
                list << attachment[QStringLiteral("sha256")].toString();
            list.sort();
        }
    }
    return digests;
}

struct OutputCase
{
    const char* label;
    AttachmentDigests::BySubject (*read)(const QString& folder);
};

AttachmentDigests::BySubject MboxDigests(const QString& output)
{
    return AttachmentDigests::OfMbox(output + QStringLiteral(".mbox"));
}

// Each reader gets the path the archive's output is named by: a folder, or the MBOX file's stem.
const OutputCase kOutputCases[] = {
    {"PST file ( MS Outlook )", &PstDigests},
    {"EML file", &AttachmentDigests::OfEmlFiles},
    {"MSG file", &AttachmentDigests::OfMsgFiles},
    {"MBOX file", &MboxDigests},
};

class TwoArchiveSaveTest : public SaveRunTest, public testing::WithParamInterface<OutputCase>
{
};

} // namespace

// One archive open, one of the same file name still "TO PARSE" from a multiple selection: the
// save opens the second, keeps both outputs apart and every attachment byte-equal.
TEST_P(TwoArchiveSaveTest, BothArchivesAreSavedWholeUnderNamesOfTheirOwn)
{
    OlmFixtureOptions first;
    first.messages = 12;
    first.attachments = 30;
    OlmFixtureOptions second;
    second.messages = 7;
    second.attachments = 11;
    second.attachmentSize = 70000;
    OlmFixtureBuilder builders[] = {OlmFixtureBuilder(first), OlmFixtureBuilder(second)};
    const QString paths[] = {m_dir.filePath(QStringLiteral("one/a.olm")), m_dir.filePath(QStringLiteral("two/a.olm"))};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(paths[i]).path()));
        ASSERT_TRUE(builders[i].WriteTo(paths[i]));
    }
    OpenOne(paths[0]);
    CArchiveSelection pending;
    pending.m_bMultiple = true;
    pending.m_archives = {{paths[1], WorkBase()}};
    frame->OpenChosenArchives(pending);
    ASSERT_EQ(Ops().m_engines.size(), 1u);

    Save().m_strWriterProgram = QStringLiteral(OLM_SHIPPED_WRITER);
    const QString label = QString::fromLatin1(GetParam().label);
    DriveWizard(label, label == QLatin1String("MBOX file"));
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));

    EXPECT_FALSE(CMessageBox::ShownTexts().contains(CArchiveOperations::kStopFirst));
    const QString summary = CMessageBox::ShownTexts().value(CMessageBox::ShownTexts().size() - 1);
    const int items = int(builders[0].ExportedSubjects().size() + builders[1].ExportedSubjects().size());
    EXPECT_EQ(summary, CSaveSummary::kCompleted + QStringLiteral("\r\nItems saved: %1").arg(items));
    const QString outputs[] = {m_out + QStringLiteral("/a"), m_out + QStringLiteral("/a (2)")};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(
            AttachmentDigests::Differences(AttachmentDigests::OfArchive(builders[i]), GetParam().read(outputs[i])),
            QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, TwoArchiveSaveTest, testing::ValuesIn(kOutputCases));
#endif

#ifdef OLM_SHIPPED_WRITER
// The PST file reaches the largest size the disk allows (here a file size limit that the writer
// program inherits): the save stops there and says so; what the store holds is counted saved.
TEST_F(SaveRunTest, APstThatCannotGrowStopsTheSaveAndSaysWhy)
{
    OlmFixtureOptions options;
    options.messages = 30;
    options.attachments = 30;
    options.attachmentSize = 40000;
    OlmFixtureBuilder builder(options);
    const QString path = m_dir.filePath(QStringLiteral("a.olm"));
    ASSERT_TRUE(builder.WriteTo(path));
    const int items = int(builder.ExportedSubjects().size());
    OpenOne(path);
    AnswerWizard(CSaveChoices::kPst);
    Save().m_strWriterProgram = QStringLiteral(OLM_SHIPPED_WRITER);
    {
        const FileSizeLimit limit(600 * 1024);
        ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));
    }
    const QString summary = CMessageBox::ShownTexts().last();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Saving stopped: A file grew larger than the disk allows (") + m_out +
                                   QStringLiteral("). The items saved so far are kept.")))
        << qPrintable(summary);
    const auto [saved, failed] = SavedAndFailed(summary);
    EXPECT_GT(saved, 0) << qPrintable(summary);
    EXPECT_EQ(saved + failed, items) << qPrintable(summary);
    // The store the writer closed holds what the summary counts as saved.
    const QJsonObject dump = PstJudge::Pypff(FilesBelow(m_out, QStringLiteral(".PST")).value(0));
    EXPECT_EQ(PstJudge::AllSubjects(dump).size(), saved);
}
#endif

#ifdef OLM_SHIPPED_WRITER
// While Stop's question is open nothing is saved: no further item goes to the writer; answered No,
// the save goes on to its end.
TEST_F(SaveRunTest, StopsQuestionHoldsTheSaveUntilItIsAnswered)
{
    OpenFixture(400);
    AnswerWizard(CSaveChoices::kPst);
    Save().m_strWriterProgram = QStringLiteral(OLM_SHIPPED_WRITER);
    // The item handed to the writer last: its conversion file holds it until the next one comes.
    const QString work = WorkBase();
    const auto lastHandedOver = [work] {
        QFile file(FilesBelow(work, QStringLiteral("EmlFile.Eml")).value(0));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QByteArray whenAsked;
    QByteArray whenAnswered;
    // Stop is pressed between two items once the first has gone to the writer.
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, frame.get(), [&] {
        if (lastHandedOver().isEmpty())
            return;
        stopper.stop();
        CMessageBox::SetTestMode(false);
        WhenModalShown<QMessageBox>([&](QMessageBox* question) {
            whenAsked = lastHandedOver();
            // Whatever the open question lets happen has happened once its events are handled.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            whenAnswered = lastHandedOver();
            question->button(QMessageBox::No)->click();
        });
        frame->ProcessingDialog()->m_btnCancel->click();
        CMessageBox::SetTestMode(true);
    });
    stopper.start(0);
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));
    EXPECT_FALSE(whenAsked.isEmpty());
    EXPECT_EQ(whenAnswered, whenAsked);
    EXPECT_EQ(CMessageBox::ShownTexts().last(), CSaveSummary::kCompleted + QStringLiteral("\r\n") + Saved());
}
#endif

#ifdef OLM_SHIPPED_WRITER
TEST_F(SaveRunTest, StopDuringAPdfSaveEndsTheJobPromptlyAndTheWindowKeepsPainting)
{
    OpenFixture();
    CSaveChoices choices;
    choices.m_nSaveType = CSaveChoices::kPdf;
    choices.m_strDestination = m_out;
    Save().m_wizard = [choices](QWidget*) { return std::optional<CSaveChoices>(choices); };
    Save().m_strWriterProgram = QStringLiteral(OLM_SHIPPED_WRITER);
    // An HTML printer that says it has started and then hangs; beside it a converter.
    const QString programs = m_dir.filePath(QStringLiteral("programs"));
    const QString started = m_dir.filePath(QStringLiteral("printer started"));
    WritePdfStandIns(programs, "touch '" + QFile::encodeName(started) + "'\nexec sleep 3600");
    Save().m_strPdfProgramFolder = programs;

    // The progress window is asked to repaint all the time; once it has painted ten times while
    // the printer hangs, the user presses Stop.
    QWidget* window = frame->ProcessingDialog();
    int paints = 0;
    auto counter = std::make_unique<PaintCounter>(&paints);
    QTimer repaint;
    QElapsedTimer sinceStop;
    QObject::connect(&repaint, &QTimer::timeout, window, [&] {
        if (!QFileInfo::exists(started))
            paints = 0;
        else if (paints >= 10 && !sinceStop.isValid()) {
            frame->OnCommand(CommandIds::kStop);
            sinceStop.start();
        }
        window->update();
    });
    window->installEventFilter(counter.get());
    repaint.start(50);
    QElapsedTimer save;
    save.start();
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));
    const qint64 afterStop = sinceStop.isValid() ? sinceStop.elapsed() : -1;
    repaint.stop();

    EXPECT_GE(afterStop, 0) << "the window never painted while the page printed";
    // Without the pump the save would sit out the hanging printer of each item, until the page's
    // time limit of minutes.
    EXPECT_LT(afterStop, TestWait::kHangMs);
    EXPECT_LT(save.elapsed(), TestWait::kHangMs);
    const QString summary = CMessageBox::ShownTexts().last();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Saving stopped."))) << qPrintable(summary);
    EXPECT_TRUE(FilesBelow(m_out, QStringLiteral(".MHT")).isEmpty());
    EXPECT_FALSE(Ops().IsBusy());
}
#endif

// A PDF save stopped while pages print: the stand-in HTML printer prints the first two pages
// and holds every later one until Stop ends it. "Items done" counts a page once its PDF is in
// place, never while it is on its way, and its last figure is what the summary counts as done.
TEST_F(SaveRunTest, ItemsDoneOfAStoppedPdfSaveCountsThePagesInPlaceAndEndsAsTheSummary)
{
    OpenFixture();
    AnswerWizard(CSaveChoices::kPdf);
    Save().m_strWriterProgram = QStringLiteral(OLM_WRITER_DOUBLE);
    const QString programs = m_dir.filePath(QStringLiteral("programs"));
    const QString held = m_dir.filePath(QStringLiteral("page held"));
    constexpr int kPrinted = 2;
    WritePdfStandIns(programs, HoldingPrinterScript(kPrinted, held));
    Save().m_strPdfProgramFolder = programs;

    // Whenever the window handles its events the progress is brought up to date and held against
    // the PDFs in place and the other finished items; Stop once a page is held and the printed
    // ones are in place.
    CProcessingDlg* dialog = frame->ProcessingDialog();
    QStringList overcounted;
    int looks = 0;
    bool stopped = false;
    const QString summary = SaveLooking([&] {
        if (!Ops().IsBusy() || dialog->m_wndLine3->text() == CSaveRun::kCountingItems)
            return;
        Save().ShowProgress();
        const QString text = dialog->m_wndLine3->text();
        const CExportCounts& running = Ops().m_engines.front()->RunningCounts();
        const int pdfs = int(FilesBelow(m_out, QStringLiteral(".pdf")).size());
        const int finished = pdfs + running.m_nFailed + running.m_nLeftOut + running.m_nEmpty;
        ++looks;
        const QString over = text + QStringLiteral(" with %1 finished").arg(finished);
        if (text.section(QLatin1Char(' '), 2, 2).toInt() > finished && !overcounted.contains(over))
            overcounted << over;
        if (!stopped && pdfs >= kPrinted && QFileInfo::exists(held)) {
            stopped = true;
            frame->OnCommand(CommandIds::kStop);
        }
    });
    ASSERT_TRUE(stopped);

    EXPECT_TRUE(summary.startsWith(CSaveSummary::kStopped)) << qPrintable(summary);
    const int saved = SummaryCount(summary, QStringLiteral("Items saved: "));
    const int done = saved + SummaryCount(summary, QStringLiteral("Items failed: ")) +
                     SummaryCount(summary, QStringLiteral("Items skipped by the filter: ")) +
                     SummaryCount(summary, QStringLiteral("Empty items skipped: "));
    EXPECT_EQ(saved, kPrinted) << qPrintable(summary);
    EXPECT_EQ(FilesBelow(m_out, QStringLiteral(".pdf")).size(), saved);
    EXPECT_EQ(SummaryCount(summary, QStringLiteral("Items not started: ")), m_expected.size() - done)
        << qPrintable(summary);
    EXPECT_EQ(dialog->m_wndLine3->text().toStdString(),
              QStringLiteral("Items done: %1 of %2").arg(done).arg(m_expected.size()).toStdString())
        << qPrintable(summary);
    EXPECT_GT(looks, 0);
    EXPECT_TRUE(overcounted.isEmpty()) << qPrintable(overcounted.join(QLatin1Char('\n')));
}

#if defined(OLM_SHIPPED_WRITER) && defined(OLM_PROGRAM_DIR)
namespace {

QStringList EntriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// The real chain (the writer's pages, the HTML printer, the converter and Ghostscript) stopped
// once two PDFs are made: the pages on their way end with the printer, whatever they and
// Ghostscript kept in TMPDIR goes with this process's private folder, and every item of the
// archive is counted once: saved, or not started.
TEST_F(SaveRunTest, APdfSaveStoppedInTheMiddleLeavesNothingInTmpdirAndItsCountsAddUp)
{
    OpenFixture(30);
    AnswerWizard(CSaveChoices::kPdf);
    Save().m_strWriterProgram = QStringLiteral(OLM_SHIPPED_WRITER);
    Save().m_strPdfProgramFolder = QStringLiteral(OLM_PROGRAM_DIR);
    const QString base = QFileInfo(GetTempFolderPath().chopped(1)).path();
    const QStringList before = EntriesOf(base);

    // Looked at whenever the window handles its events: Stop once the second PDF is there.
    bool stopped = false;
    const QString summary = SaveLooking([&] {
        if (!stopped && FilesBelow(m_out, QStringLiteral(".pdf")).size() >= 2) {
            stopped = true;
            frame->OnCommand(CommandIds::kStop);
        }
    });
    ASSERT_TRUE(stopped);

    EXPECT_TRUE(summary.startsWith(CSaveSummary::kStopped)) << qPrintable(summary);
    const int saved = SummaryCount(summary, QStringLiteral("Items saved: "));
    const int notStarted = SummaryCount(summary, QStringLiteral("Items not started: "));
    EXPECT_GE(saved, 2) << qPrintable(summary);
    EXPECT_GT(notStarted, 0) << qPrintable(summary);
    EXPECT_EQ(SummaryCount(summary, QStringLiteral("Items failed: ")), 0) << qPrintable(summary);
    EXPECT_EQ(saved + notStarted, m_expected.size()) << qPrintable(summary);
    EXPECT_EQ(FilesBelow(m_out, QStringLiteral(".pdf")).size(), saved);
    EXPECT_TRUE(FilesBelow(m_out, QStringLiteral(".MHT")).isEmpty());
    EXPECT_TRUE(FilesBelow(m_out, QStringLiteral(".part")).isEmpty());
    EXPECT_EQ(EntriesOf(base).join(QLatin1Char(' ')).toStdString(), before.join(QLatin1Char(' ')).toStdString());
    EXPECT_FALSE(Ops().IsBusy());
}
#endif
