/*
 * Test support for save runs. Helpers run short Python scripts over the saved output and read
 * back, as JSON, message subjects, mbox From lines and Maildir counts. SaveRunTest builds on
 * ArchiveBrowseTest: it points XDG_DATA_HOME and an output folder into the test's temporary
 * directory, opens one generated OLM archive, and either drives the save wizard's pages or
 * replaces the wizard with fixed choices. SetUp installs the waits for the writer socket and the
 * IMAP connect timeout, and TearDown resets both hooks and restores the environment variable.
 * OpenFixture fills m_expected, which Saved reads, so it must run before Saved is used.
 */
#pragma once

#include "ArchiveBrowseFixture.h"
#include "CBusyScope.h"
#include "CDateFilterPage.h"
#include "CDlgSaving1.h"
#include "CDlgSaving2.h"
#include "CDlgSaving2_1.h"
#include "CDlgSaving3.h"
#include "CExportSettings.h"
#include "CFrameCommands.h"
#include "CImapClient.h"
#include "CMessageBox.h"
#include "CMirelPropSheet.h"
#include "COlmEngine.h"
#include "CPstEngineLink.h"
#include "CSaveRun.h"
#include "CSaveSummary.h"
#include "CSaveWizard.h"
#include "CShell.h"
#include "CTextFilterPage.h"
#include "CommandIds.h"
#include "SaveTypeOutput.h"
#include "TestWait.h"
#include "WhenModalShown.h"
#include <QComboBox>
#include <QTabWidget>

#include <QAbstractButton>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <functional>

// Runs a Python script (standard library only) and gives its JSON output.
inline QJsonDocument RunPython(const char* script, const QStringList& args)
{
    QProcess python;
    // With -c the script text itself is the program, and the extra arguments follow it, so inside
    // the script they are sys.argv[1] onward.
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    // The wait is bounded by TestWait::kHangMs, so a hung interpreter cannot block the test
    // without limit.
    python.waitForFinished(TestWait::kHangMs);
    const QByteArray out = python.readAllStandardOutput();
    // Standard error is read only into the failure message, so a Python traceback appears in the
    // test log when the script fails.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    // Output that is not valid JSON gives a null document, and callers then see empty arrays or
    // objects.
    return QJsonDocument::fromJson(out);
}

// Walks every file below the folder given as the first argument and parses each file as one email
// message. Subjects are rebuilt from their encoded words, and defects counts the parser's
// complaints about each file.
inline const char* const kReadMessages = R"(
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

// Reads one mbox file and gives, for each message, its decoded subject and its From_ separator
// line as get_from returns it.
inline const char* const kReadMbox = R"(
import email.header, json, mailbox, sys
def subject(m):
    return str(email.header.make_header(email.header.decode_header(m["Subject"] or "")))
print(json.dumps([{"subject": subject(m), "from_line": m.get_from()} for m in mailbox.mbox(sys.argv[1])]))
)";

// Counts the messages of a Maildir and, recursively, of all its subfolders. With create=False a
// missing folder raises instead of being made, so the script exits nonzero and RunPython's exit
// code check fails.
inline const char* const kReadMaildir = R"(
import json, mailbox, sys
box = mailbox.Maildir(sys.argv[1], create=False)
def walk(folder):
    count = len(folder.keys())
    for name in folder.list_folders():
        count += walk(folder.get_folder(name))
    return count
print(json.dumps({"count": walk(box)}))
)";

// StoppingPump returns false for the first g_nStopAfter calls and true from then on. For example,
// with g_nStopAfter = 2, calls 1 and 2 return false and call 3 returns true. Both counters are
// globals, so they keep their values from one test to the next unless reset.
inline int g_nPumpCalls = 0;
inline int g_nStopAfter = 0;
inline bool StoppingPump()
{
    return ++g_nPumpCalls > g_nStopAfter;
}

// Sorting makes the comparison independent of the order in which files or mbox entries were read;
// a message without a subject gives an empty string.
inline QStringList SortedSubjects(const QJsonArray& messages)
{
    QStringList subjects;
    for (const auto& message : messages)
        subjects << message.toObject()[QStringLiteral("subject")].toString();
    std::sort(subjects.begin(), subjects.end());
    return subjects;
}

// Collects every file below folder, recursively, whose full path ends with suffix; the match is
// case-sensitive and the order is the iterator's.
inline QStringList FilesBelow(const QString& folder, const QString& suffix)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(suffix))
            files << path;
    }
    return files;
}

// A shown main window with one fixture archive, an output folder and readers of what was saved.
class SaveRunTest : public ArchiveBrowseTest
{
protected:
    void SetUp() override
    {
        ArchiveBrowseTest::SetUp();
        // Whether the variable was set is kept apart from its value, so TearDown can restore an
        // unset variable as unset rather than as empty.
        m_hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        // Anything the program writes under the standard data location then lands inside the
        // test's temporary directory.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
        m_out = m_dir.filePath(QStringLiteral("out"));
        // The output folder exists before any wizard answer names it as the destination.
        QDir().mkpath(m_out);
        // The peers of a save are waited for as long as a loaded machine needs: the writer is
        // looked for once it listens, and an IMAP server has minutes to answer.
        CPstEngineLink::SetLookPauseForTests([](int, const QString& socketPath, const QProcess& writer) {
            TestWait::UntilListening(socketPath, writer);
        });
        CImapClient::SetDefaultConnectTimeoutForTests(TestWait::kHangMs);
    }
    void TearDown() override
    {
        ArchiveBrowseTest::TearDown();
        // Hands back an empty look-pause hook and a zero timeout, undoing what SetUp installed.
        CPstEngineLink::SetLookPauseForTests({});
        CImapClient::SetDefaultConnectTimeoutForTests(0);
        if (m_hadDataHome)
            qputenv("XDG_DATA_HOME", m_oldDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    CSaveRun& Save() const { return frame->Commands().SaveRun(); }
    // Writes a generated archive with the given number of messages to a.olm, keeps in m_expected
    // the subjects the builder says a save exports, and opens the archive. A failed ASSERT here
    // returns from this helper only.
    void OpenFixture(int messages = 12)
    {
        OlmFixtureOptions options;
        options.messages = messages;
        OlmFixtureBuilder builder(options);
        const QString path = m_dir.filePath(QStringLiteral("a.olm"));
        ASSERT_TRUE(builder.WriteTo(path));
        m_expected = builder.ExportedSubjects();
        OpenOne(path);
        ASSERT_EQ(Ops().m_engines.size(), 1u);
    }
    // Answers the wizard with the output type row and the destination.
    void DriveWizard(const QString& typeLabel, bool mboxPage)
    {
        // The destination is copied because the lambda runs later, when the modal property sheet
        // shows, after this method has returned.
        const QString out = m_out;
        WhenModalShown<CMirelPropSheet>([typeLabel, mboxPage, out](CMirelPropSheet* sheet) {
            // Page 0 picks the output type by its visible label.
            auto* type = qobject_cast<CDlgSaving1*>(sheet->page(0));
            ASSERT_TRUE(type->SelectLabel(typeLabel));
            sheet->button(QWizard::NextButton)->click();
            // Processing events lets the wizard switch pages before the index is checked.
            QCoreApplication::processEvents();
            EXPECT_EQ(sheet->GetActiveIndex(), 1);
            sheet->button(QWizard::NextButton)->click();
            QCoreApplication::processEvents();
            // A PST save asks for its split and prefix first.
            if (sheet->GetActiveIndex() == 2) {
                sheet->button(QWizard::NextButton)->click();
                QCoreApplication::processEvents();
            }
            // Mbox output ends on page 5, which has the mail client grid; the other types end on
            // page 3, which has a browse button.
            EXPECT_EQ(sheet->GetActiveIndex(), mboxPage ? 5 : 3);
            // The queued answer is taken by the next shell dialog, which one of the button clicks
            // below opens.
            CShell::QueueDialogAnswer(out);
            if (mboxPage) {
                auto* grid = sheet->page(5)->findChild<QTableWidget*>(QStringLiteral("clientGrid"));
                // Every push button on the page is clicked in turn while row 6 of the client grid
                // is selected.
                grid->selectRow(6);
                for (auto* button : sheet->page(5)->findChildren<QPushButton*>())
                    button->click();
            } else {
                sheet->page(3)->findChild<QPushButton*>(QStringLiteral("browse"))->click();
            }
            sheet->button(QWizard::FinishButton)->click();
        });
    }
    // Answers the wizard at once: the output type and the output folder.
    void AnswerWizard(int saveType)
    {
        // Replaces the wizard with a function that returns fixed choices at once, so the save runs
        // with no dialog: saveType is the output type and m_out is the destination.
        CSaveChoices choices;
        choices.m_nSaveType = saveType;
        choices.m_strDestination = m_out;
        Save().m_wizard = [choices](QWidget*) { return std::optional<CSaveChoices>(choices); };
    }
    // The summary expected when every subject in m_expected is saved; with 12 expected subjects it
    // reads "Items saved: 12".
    QString Saved() const { return QStringLiteral("Items saved: %1").arg(m_expected.size()); }
    // Runs Save with `look` called whenever the window handles its events; the summary shown.
    QString SaveLooking(const std::function<void()>& look)
    {
        // A zero-interval timer fires on each pass of the event loop, so look runs again and again
        // while the save command processes events. Using the frame as context ties the connection
        // to the frame.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, frame.get(), look);
        timer.start(0);
        EXPECT_TRUE(frame->OnCommand(CommandIds::kSave));
        timer.stop();
        // Empty when no message box was shown; otherwise the text of the last one shown.
        return CMessageBox::ShownTexts().isEmpty() ? QString() : CMessageBox::ShownTexts().last();
    }
    QString m_out;
    // Subjects a save of the fixture should produce, set by OpenFixture.
    QStringList m_expected;
    bool m_hadDataHome = false;
    QByteArray m_oldDataHome;
};
