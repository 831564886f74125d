/*
 * Defines the SaveRunTest fixture on top of ArchiveBrowseTest and tests the Save command. It
 * covers the save-type table, wizard page routing and checks, the refusal cases, and full saves to
 * EML, MBOX, a maildir store and a stopped EML save. Results are read back by python3 scripts that
 * use only the standard email and mailbox modules and print JSON for RunPython. The fixture
 * redirects XDG_DATA_HOME into the temporary folder, restores it afterwards, and creates m_out as
 * the destination. Expected subjects come from the same builder that wrote the archive, so the
 * size of m_expected is the number of items a full save must report.
 */
#include "CSaveRun.h"
#include "ArchiveBrowseFixture.h"
#include "CBusyScope.h"
#include "CDlgSaving1.h"
#include "CDlgSaving2.h"
#include "CDlgSaving2_1.h"
#include "CDlgSaving3.h"
#include "CExportSettings.h"
#include "CFrameCommands.h"
#include "CMirelPropSheet.h"
#include "COlmEngine.h"
#include "CSaveWizard.h"
#include "CShell.h"
#include "CommandIds.h"
#include "SaveTypeOutput.h"
#include "WhenModalShown.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Runs a Python script (standard library only) and gives its JSON output.
QJsonDocument RunPython(const char* script, const QStringList& args)
{
    // The script is passed with -c, so args become sys.argv[1] onward. The call waits up to 60 s.
    // A non-zero exit is reported together with stderr, and output that is not JSON gives a null
    // document.
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    python.waitForFinished(60000);
    const QByteArray out = python.readAllStandardOutput();
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    return QJsonDocument::fromJson(out);
}

// Parses every file below the folder as a message, decodes encoded words in its Subject, and
// reports how many defects Python's parser recorded.
const char* const kReadMessages = R"(
import email, email.header, json, os, sys
def subject(m):
    return str(email.header.make_header(email.header.decode_header(m["Subject"] or "")))
out = []
for root, dirs, files in os.walk(sys.argv[1]):
    for name in files:
        with open(os.path.join(root, name), "rb") as f:
            m = email.message_from_binary_file(f)
        out.append({"subject": subject(m), "defects": len(m.defects)})
print(json.dumps(out))
)";

// Reads a single mbox file and reports each message's subject and the "From " separator line the
// parser took for it.
const char* const kReadMbox = R"(
import email.header, json, mailbox, sys
def subject(m):
    return str(email.header.make_header(email.header.decode_header(m["Subject"] or "")))
print(json.dumps([{"subject": subject(m), "from_line": m.get_from()} for m in mailbox.mbox(sys.argv[1])]))
)";

// Counts the messages in the Maildir root and, recursively, in every subfolder. With create=False,
// a missing tree raises an error, which gives a non-zero exit.
const char* const kReadMaildir = R"(
import json, mailbox, sys
box = mailbox.Maildir(sys.argv[1], create=False)
def walk(folder):
    count = len(folder.keys())
    for name in folder.list_folders():
        count += walk(folder.get_folder(name))
    return count
print(json.dumps({"count": walk(box)}))
)";

// The pump is a plain function whose argument is unused, so its state lives in globals that each
// test resets. It returns 0 for the first g_nStopAfter calls and 1 after that; with 20, call 21 is
// the first to return 1.
int g_nPumpCalls = 0;
int g_nStopAfter = 0;
unsigned char StoppingPump(void*)
{
    return ++g_nPumpCalls > g_nStopAfter ? 1 : 0;
}

// The subjects an export of every folder of the fixture gives: the mail, and each contact,
// event, task and note as a message of its own.
QStringList FixtureSubjects(const OlmFixtureBuilder& builder)
{
    // Mails come first, then contacts, events, tasks and notes, with the prefixes spelled as
    // below. Notes use their bare title.
    QStringList subjects;
    for (const OlmFixtureMail& mail : builder.Mails())
        subjects << mail.mail.subject;
    const QList<OlmItemXml::Contact> contacts = OlmFixtureBuilder::Contacts();
    // The first two contacts are added a second time, so N contacts give N+2 contact subjects.
    for (const OlmItemXml::Contact& contact : contacts + contacts.mid(0, 2))
        subjects << QStringLiteral("CONTACT:") + contact.displayName;
    for (const OlmItemXml::Event& event : OlmFixtureBuilder::Events())
        subjects << QStringLiteral("CALENDER:") + event.summary;
    for (const OlmItemXml::Task& task : OlmFixtureBuilder::Tasks())
        subjects << QStringLiteral("TASK:") + task.name;
    for (const OlmItemXml::Note& note : OlmFixtureBuilder::Notes())
        subjects << note.title;
    // Sorting makes the comparison independent of the order in which items were saved.
    std::sort(subjects.begin(), subjects.end());
    return subjects;
}

QStringList SortedSubjects(const QJsonArray& messages)
{
    QStringList subjects;
    for (const auto& message : messages)
        subjects << message.toObject()[QStringLiteral("subject")].toString();
    std::sort(subjects.begin(), subjects.end());
    return subjects;
}

QStringList FilesBelow(const QString& folder, const QString& suffix)
{
    QStringList files;
    // Walks subfolders as well. The suffix match is case-sensitive, and an empty suffix matches
    // every file.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(suffix))
            files << path;
    }
    return files;
}

} // namespace

class SaveRunTest : public ArchiveBrowseTest
{
protected:
    void SetUp() override
    {
        ArchiveBrowseTest::SetUp();
        // Records whether XDG_DATA_HOME was set, and its value, so TearDown can restore it or
        // unset it. It is then pointed at a private "data" folder, so anything under the data home
        // stays inside the temporary folder.
        m_hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
        m_out = m_dir.filePath(QStringLiteral("out"));
        QDir().mkpath(m_out);
    }
    void TearDown() override
    {
        // The base class destroys the frame first; only then is the environment put back.
        ArchiveBrowseTest::TearDown();
        if (m_hadDataHome)
            qputenv("XDG_DATA_HOME", m_oldDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    // Tests set the save run's wizard callback and its program paths directly through this
    // reference.
    CSaveRun& Save() const { return frame->Commands().SaveRun(); }
    // Writes a.olm with the given number of messages (12 by default) and records the expected
    // subjects from the same builder. It then opens the archive and asserts that exactly one
    // engine was loaded.
    void OpenFixture(int messages = 12)
    {
        OlmFixtureOptions options;
        options.messages = messages;
        OlmFixtureBuilder builder(options);
        const QString path = m_dir.filePath(QStringLiteral("a.olm"));
        ASSERT_TRUE(builder.WriteTo(path));
        m_expected = FixtureSubjects(builder);
        OpenOne(path);
        ASSERT_EQ(Ops().m_engines.size(), 1u);
    }
    // Answers the wizard with the output type row and the destination.
    void DriveWizard(const QString& typeLabel, bool mboxPage)
    {
        const QString out = m_out;
        WhenModalShown<CMirelPropSheet>([typeLabel, mboxPage, out](CMirelPropSheet* sheet) {
            auto* type = qobject_cast<CDlgSaving1*>(sheet->page(0));
            ASSERT_TRUE(type->SelectLabel(typeLabel));
            sheet->button(QWizard::NextButton)->click();
            QCoreApplication::processEvents();
            EXPECT_EQ(sheet->GetActiveIndex(), 1);
            sheet->button(QWizard::NextButton)->click();
            QCoreApplication::processEvents();
            EXPECT_EQ(sheet->GetActiveIndex(), mboxPage ? 5 : 3);
            CShell::QueueDialogAnswer(out);
            if (mboxPage) {
                auto* grid = sheet->page(5)->findChild<QTableWidget*>(QStringLiteral("clientGrid"));
                grid->selectRow(6);
                for (auto* button : sheet->page(5)->findChildren<QPushButton*>())
                    button->click();
            } else {
                sheet->page(3)->findChild<QPushButton*>(QStringLiteral("browse"))->click();
            }
            sheet->button(QWizard::FinishButton)->click();
        });
    }
    // With 20 expected subjects this gives "Items saved: 20"; the summaries are checked to contain
    // it.
    QString Saved() const { return QStringLiteral("Items saved: %1").arg(m_expected.size()); }
    QString m_out;
    QStringList m_expected;
    bool m_hadDataHome = false;
    QByteArray m_oldDataHome;
};

// Only type 5 sets output target 5, and only type 6 sets engine save type 4. Numbers outside
// 1..12, such as 0 and 13, have no entry.
TEST(SaveTypeOutputTest, EachWizardSaveTypeSetsTheEngineOnce)
{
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saveType);
        const SaveTypeOutput* output = FindSaveTypeOutput(c.saveType);
        ASSERT_NE(output, nullptr);
        CExportSettings settings;
        ApplySaveTypeOutput(*output, settings);
        EXPECT_EQ(settings.m_nOutputFormat, c.format);
        EXPECT_EQ(settings.m_nSaveType, c.engineSaveType);
        EXPECT_EQ(settings.m_nOutputTarget, c.target);
        EXPECT_EQ(settings.m_bPstSave, c.pstSave);
        EXPECT_EQ(settings.m_bSingleStore, c.singleStore);
    }
    EXPECT_EQ(FindSaveTypeOutput(13), nullptr);
    EXPECT_EQ(FindSaveTypeOutput(0), nullptr);
}

TEST(SaveWizardPagesTest, FilterPageRoutesByTypeAndPrefixChecksRunInOrder)
{
    // Pairs of wizard save type and the page that follows the filter page: 1 goes to 2, 5 to 5, 6
    // to 4, and every other type to 3.
    const std::pair<int, int> routes[] = {{1, 2}, {2, 3}, {3, 3}, {4, 3},  {5, 5},  {6, 4},
                                          {7, 3}, {8, 3}, {9, 3}, {10, 3}, {11, 3}, {12, 3}};
    for (const auto& [type, page] : routes)
        EXPECT_EQ(CDlgSaving2::NextPageOf(type), page) << type;

    const QString chars = QStringLiteral("Prefix can't contain any of the following characters:\r\n\\/:*?\"<>|");
    // The checks run in a fixed order: empty, then forbidden characters, then length over 10.
    // "abcdefghij/" is 11 characters long yet gets the character error, which shows characters are
    // checked before length. Exactly 10 characters pass.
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

TEST(SaveWizardPagesTest, DestinationMustBeGivenAndWritable)
{
    QTemporaryDir dir;
    // An empty path gives kProvidePath, a folder that does not exist gives kNotWritable, and an
    // existing folder gives an empty string.
    EXPECT_EQ(CDlgSaving3::DestinationError(QString()), CDlgSaving3::kProvidePath);
    EXPECT_EQ(CDlgSaving3::DestinationError(dir.filePath(QStringLiteral("missing"))), CDlgSaving3::kNotWritable);
    EXPECT_EQ(CDlgSaving3::DestinationError(dir.path()), QString());
}

TEST_F(SaveRunTest, ACaptionRowOrNoRowIsRefusedAndNothingIsStored)
{
    OpenFixture();
    Save().m_wizard = [](QWidget* parent) { return CSaveWizard::Run(parent); };
    // Next with no row chosen, and again with the "Multiple Files" row, both stay on page 0 and
    // show kSelectSaveType. PDF with m_hasGhostscript returning false also stays on page 0, with a
    // text naming Ghostscript. Cancel then ends the sheet; the command still returns true and
    // nothing is written.
    WhenModalShown<CMirelPropSheet>([](CMirelPropSheet* sheet) {
        sheet->button(QWizard::NextButton)->click();
        QCoreApplication::processEvents();
        auto* type = qobject_cast<CDlgSaving1*>(sheet->page(0));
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
        sheet->button(QWizard::CancelButton)->click();
    });
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));
    const QStringList texts = CMessageBox::ShownTexts();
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
    Save().m_wizard = [&asked](QWidget*) {
        asked = true;
        return std::optional<CSaveChoices>();
    };
    {
        // The operations stay busy for this block only. Save must show kStopFirst alone and never
        // reach the wizard.
        CBusyScope busy(Ops());
        ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));
    }
    EXPECT_FALSE(asked);
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList({CArchiveOperations::kStopFirst}));
}

TEST_F(SaveRunTest, NothingCheckedAsksForFolders)
{
    OpenFixture();
    // Unchecks the root and every folder key of the only engine, so the save has nothing to work
    // on and shows only kSelectFolders.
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
    const QJsonArray messages = RunPython(kReadMessages, {m_out}).array();
    // Subjects are joined with "|" and compared as strings, so a failure prints both full lists.
    EXPECT_EQ(SortedSubjects(messages).join(QLatin1Char('|')).toStdString(),
              m_expected.join(QLatin1Char('|')).toStdString());
    for (const auto& message : messages)
        EXPECT_EQ(message.toObject()[QStringLiteral("defects")].toInt(), 0);
    ASSERT_FALSE(CMessageBox::ShownTexts().isEmpty());
    const QString summary = CMessageBox::ShownTexts().last();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Saving completed."))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(Saved())) << summary.toStdString();
    // A full run must report no failures.
    EXPECT_FALSE(summary.contains(QStringLiteral("failed")));
    EXPECT_FALSE(Ops().IsBusy());
}

TEST_F(SaveRunTest, TheWizardSavesEveryItemIntoOneMboxFile)
{
    OpenFixture();
    DriveWizard(QStringLiteral("MBOX file"), true);
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));

    const QStringList files = FilesBelow(m_out, QString());
    // The only file written is a.mbox directly in the output folder.
    ASSERT_EQ(files, QStringList({m_out + QStringLiteral("/a.mbox")}));
    const QJsonArray messages = RunPython(kReadMbox, {files.first()}).array();
    EXPECT_EQ(SortedSubjects(messages).join(QLatin1Char('|')).toStdString(),
              m_expected.join(QLatin1Char('|')).toStdString());
    EXPECT_TRUE(CMessageBox::ShownTexts().last().contains(Saved()));
}

TEST_F(SaveRunTest, TheStoreRowFillsAMaildirTreeReadableByMailClients)
{
    OpenFixture();
    CSaveChoices choices;
    choices.m_nSaveType = CSaveChoices::kStore;
    choices.m_strDestination = m_out;
    // The choices are returned directly, without showing the wizard; the count covers every
    // maildir subfolder.
    Save().m_wizard = [choices](QWidget*) { return std::optional<CSaveChoices>(choices); };
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));
    EXPECT_EQ(RunPython(kReadMaildir, {m_out}).object()[QStringLiteral("count")].toInt(), m_expected.size());
    EXPECT_TRUE(CMessageBox::ShownTexts().last().contains(Saved()));
}

TEST_F(SaveRunTest, StopInTheMiddleKeepsWhatWasSavedAndSaysSo)
{
    OpenFixture(40);
    CSaveChoices choices;
    choices.m_nSaveType = CSaveChoices::kEml;
    choices.m_strDestination = m_out;
    Save().m_wizard = [choices](QWidget*) { return std::optional<CSaveChoices>(choices); };
    g_nPumpCalls = 0;
    g_nStopAfter = 20;
    // With 40 messages and a pump that asks to stop after 20 calls, the save ends part-way.
    Ops().m_engines.front()->m_pfnPump = StoppingPump;
    ASSERT_TRUE(frame->OnCommand(CommandIds::kSave));

    const int saved = int(FilesBelow(m_out, QStringLiteral(".eml")).size());
    EXPECT_GT(saved, 0);
    EXPECT_LT(saved, m_expected.size());
    const QString summary = CMessageBox::ShownTexts().last();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Saving stopped. The items saved so far are kept.")))
        << summary.toStdString();
    // The summary's count must match the number of ".eml" files actually on disk.
    EXPECT_TRUE(summary.contains(QStringLiteral("Items saved: %1").arg(saved))) << summary.toStdString();
}
