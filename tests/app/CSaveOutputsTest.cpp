/*
 * End-to-end save runs on the SaveRunTest fixture. One test is an IMAP upload driven through the
 * real wizard pages against a local Dovecot server. The others run only when OLM_SHIPPED_WRITER is
 * defined: saves through the writer program to text files and to PST, a writer path that cannot
 * start, and a PDF save stopped while a scripted printer hangs. Each test opens the fixture
 * archive and sets the save run's wizard callback, either to drive the sheet or to return fixed
 * choices. It then sends the Save command and checks the message box texts, the files in the
 * output folder or the server's mailboxes. PaintCounter is an event filter that shows whether the
 * progress window kept painting during a blocking step.
 */
#include "CDlgImapSettings.h"
#include "CProcessingDlg.h"
#include "DovecotServer.h"
#include "ImapMailboxName.h"
#include "SaveRunFixture.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

namespace {

// Counts the paint events of the window it watches.
class PaintCounter : public QObject
{
public:
    // The counter belongs to the test. The filter only increments it and returns false, so
    // painting goes on normally.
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

} // namespace

TEST_F(SaveRunTest, TheCompanyAccountRowUploadsEveryItemToTheImapServer)
{
    DovecotServer server(true);
    const QString error = server.Start();
    // Start returns an empty string on success; otherwise the error text is printed with the
    // failure.
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    OpenFixture();
    CSaveChoices start;
    // The wizard starts from choices that already carry the server's CA file, so the test never
    // has to fill that field.
    start.m_strImapCaFile = server.CaFile();
    const int port = server.PlainPort();
    // The callback captures the choices and the port by value because it runs later, inside
    // OnCommand. WhenModalShown registers the handler that drives the sheet once it is shown
    // modally, while CSaveWizard::Run blocks.
    Save().m_wizard = [start, port](QWidget* parent) {
        WhenModalShown<CMirelPropSheet>([port](CMirelPropSheet* sheet) {
            ASSERT_TRUE(
                qobject_cast<CDlgSaving1*>(sheet->page(0))->SelectLabel(QStringLiteral("Company IMAP Account")));
            sheet->button(QWizard::NextButton)->click();
            QCoreApplication::processEvents();
            sheet->button(QWizard::NextButton)->click();
            QCoreApplication::processEvents();
            // Choosing the company row and pressing Next twice must land on page index 4, the IMAP
            // settings page.
            ASSERT_EQ(sheet->GetActiveIndex(), 4);
            auto* page = qobject_cast<CDlgImapSettings*>(sheet->page(4));
            EXPECT_TRUE(page->m_wndServer->isVisible());
            page->m_wndLogin->setText(QLatin1String(DovecotServer::kUser));
            page->m_wndPassword->setText(QStringLiteral("wrong"));
            // Finish is pressed three times in order. A server text ending in "/x" must produce
            // kConnectFailed as the first box text. The correct host with a wrong password must
            // produce kLoginFailed. The correct password then lets the sheet finish.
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

    // Three texts: the connect failure, the login failure and the summary.
    ASSERT_EQ(CMessageBox::ShownTexts().size(), 3);
    EXPECT_TRUE(CMessageBox::ShownTexts().last().contains(Saved())) << qPrintable(CMessageBox::ShownTexts().last());
    int uploaded = 0;
    // Messages are counted by fetching UIDs 1, 2, 3 and so on in each mailbox until a fetch comes
    // back empty, so only UIDs that run without gaps from 1 are counted. Names are encoded with
    // EncodeImapMailboxName before fetching.
    for (const QString& mailbox : server.Mailboxes()) {
        for (int uid = 1; !server.Fetch(EncodeImapMailboxName(mailbox), uid).isEmpty(); ++uid)
            ++uploaded;
    }
    EXPECT_EQ(uploaded, m_expected.size());
}

#ifdef OLM_SHIPPED_WRITER
TEST_F(SaveRunTest, TheWriterProgramConvertsEveryItemToTextFiles)
{
    OpenFixture();
    CSaveChoices choices;
    choices.m_nSaveType = CSaveChoices::kTxt;
    choices.m_strDestination = m_out;
    Save().m_wizard = [choices](QWidget*) { return std::optional<CSaveChoices>(choices); };
    // The run uses the writer program built for the tests instead of its default program.
    Save().m_strWriterProgram = QStringLiteral(OLM_SHIPPED_WRITER);
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));

    EXPECT_EQ(FilesBelow(m_out, QStringLiteral(".txt")).size(), m_expected.size());
    EXPECT_TRUE(CMessageBox::ShownTexts().last().contains(Saved())) << qPrintable(CMessageBox::ShownTexts().last());
}
#endif

#ifdef OLM_SHIPPED_WRITER
TEST_F(SaveRunTest, APstSaveStoresEveryItemInOneNewStore)
{
    OpenFixture();
    CSaveChoices choices;
    choices.m_nSaveType = CSaveChoices::kPst;
    choices.m_strDestination = m_out;
    Save().m_wizard = [choices](QWidget*) { return std::optional<CSaveChoices>(choices); };
    Save().m_strWriterProgram = QStringLiteral(OLM_SHIPPED_WRITER);
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));

    // The whole PST save must yield exactly one ".PST" file; the suffix match is case-sensitive.
    EXPECT_EQ(FilesBelow(m_out, QStringLiteral(".PST")).size(), 1);
    EXPECT_TRUE(CMessageBox::ShownTexts().last().contains(Saved())) << qPrintable(CMessageBox::ShownTexts().last());
    // The operations must not be left busy once the run ends.
    EXPECT_FALSE(Ops().IsBusy());
}

TEST_F(SaveRunTest, AWriterThatCannotStartIsReportedAsNotStartedNotAsStopped)
{
    OpenFixture();
    CSaveChoices choices;
    choices.m_nSaveType = CSaveChoices::kPst;
    choices.m_strDestination = m_out;
    Save().m_wizard = [choices](QWidget*) { return std::optional<CSaveChoices>(choices); };
    // This path does not exist under the output folder, so the writer cannot start. The summary
    // must then begin with kNotStarted and report zero items saved.
    Save().m_strWriterProgram = m_out + QStringLiteral("/no such writer");
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));

    const QString summary = CMessageBox::ShownTexts().last();
    EXPECT_TRUE(summary.startsWith(CSaveRun::kNotStarted)) << qPrintable(summary);
    EXPECT_TRUE(summary.contains(QStringLiteral("Items saved: 0")));
    EXPECT_FALSE(Ops().IsBusy());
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
    // An HTML printer that says it has started, hangs for a while and then ends without
    // printing; beside it a converter.
    const QString programs = m_dir.filePath(QStringLiteral("programs"));
    const QString started = m_dir.filePath(QStringLiteral("printer started"));
    QDir().mkpath(programs);
    // The printer script first creates the "started" file and then replaces its shell with sleep
    // 8, so the started process itself is the one sleeping. The converter exits with status 1.
    const QByteArray printerBody = "touch '" + QFile::encodeName(started) + "'\nexec sleep 8";
    for (const auto& [name, body] : {std::pair{"/PrintHtml", printerBody}, std::pair{"/pspdf", QByteArray("exit 1")}}) {
        QFile program(programs + QLatin1String(name));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n" + body + '\n');
        program.close();
        // Owner execute permission lets the script run through its "#!/bin/sh" line.
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    Save().m_strPdfProgramFolder = programs;

    // The progress window is asked to repaint all the time; once it has painted ten times while
    // the printer hangs, the user presses Stop.
    QWidget* window = frame->ProcessingDialog();
    int paints = 0;
    auto counter = std::make_unique<PaintCounter>(&paints);
    QTimer repaint;
    QElapsedTimer sinceStop;
    // Each 50 ms tick resets paints to 0 until the printer has created its "started" file, so only
    // paints made while it hangs count. After ten such paints, Stop is sent once and sinceStop
    // starts. Every tick also asks the window to repaint.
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
    // OnCommand blocks for the whole save, so the timer fires only if the save keeps processing
    // events. If it never does, Stop is never sent and afterStop stays -1.
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));
    const qint64 afterStop = sinceStop.isValid() ? sinceStop.elapsed() : -1;
    repaint.stop();

    EXPECT_GE(afterStop, 0) << "the window never painted while the page printed";
    // The job must end within 3 s of Stop, well inside the printer's 8 s sleep.
    EXPECT_LT(afterStop, 3000);
    // Without the pump the save would sit out the hanging printer of each item.
    EXPECT_LT(save.elapsed(), 8000);
    const QString summary = CMessageBox::ShownTexts().last();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Saving stopped."))) << qPrintable(summary);
    // A stopped PDF save must leave no ".MHT" file in the output folder.
    EXPECT_TRUE(FilesBelow(m_out, QStringLiteral(".MHT")).isEmpty());
    EXPECT_FALSE(Ops().IsBusy());
}
#endif
