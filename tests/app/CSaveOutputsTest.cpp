#include "AttachmentDigests.h"
#include "CDlgImapSettings.h"
#include "DovecotServer.h"
#include "ImapMailboxName.h"
#include "PstJudge.h"
#include "SaveRunFixture.h"

#include <QLineEdit>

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

#ifdef OLM_SHIPPED_WRITER
TEST_F(SaveRunTest, TheWriterProgramConvertsEveryItemToTextFiles)
{
    OpenFixture();
    CSaveChoices choices;
    choices.m_nSaveType = CSaveChoices::kTxt;
    choices.m_strDestination = m_out;
    Save().m_wizard = [choices](QWidget*) { return std::optional<CSaveChoices>(choices); };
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

    EXPECT_EQ(FilesBelow(m_out, QStringLiteral(".PST")).size(), 1);
    EXPECT_TRUE(CMessageBox::ShownTexts().last().contains(Saved())) << qPrintable(CMessageBox::ShownTexts().last());
    EXPECT_FALSE(Ops().IsBusy());
}

TEST_F(SaveRunTest, AWriterThatCannotStartIsReportedAsNotStartedNotAsStopped)
{
    OpenFixture();
    CSaveChoices choices;
    choices.m_nSaveType = CSaveChoices::kPst;
    choices.m_strDestination = m_out;
    Save().m_wizard = [choices](QWidget*) { return std::optional<CSaveChoices>(choices); };
    Save().m_strWriterProgram = m_out + QStringLiteral("/no such writer");
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));

    const QString summary = CMessageBox::ShownTexts().last();
    EXPECT_TRUE(summary.startsWith(CSaveSummary::kNotStarted)) << qPrintable(summary);
    EXPECT_TRUE(summary.contains(QStringLiteral("Items saved: 0")));
    EXPECT_FALSE(Ops().IsBusy());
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

const OutputCase kOutputCases[] = {
    {"PST file ( MS Outlook )", &PstDigests},
    {"EML file", &AttachmentDigests::OfEmlFiles},
    {"MSG file", &AttachmentDigests::OfMsgFiles},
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
    DriveWizard(QString::fromLatin1(GetParam().label), false);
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
