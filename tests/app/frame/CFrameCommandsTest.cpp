/*
 * Exercises the frame's command layer through the shared archive-browse fixture: help topics, key
 * routing, chooser filters, settings, item properties, the message filter gate, writer replies
 * and, above all, recovery snapshots. A snapshot test builds a file image with SnapshotBytes,
 * writes it with WriteSnapshot, then calls LoadSnapshot, which queues the path as the next dialog
 * answer before sending the load command. Message-box texts are recorded, and many tests assert on
 * that record to show that a command failed quietly or was refused.
 */
#include "ArchiveBrowseFixture.h"

#include "CAdvancePropertyView.h"
#include "CBusyScope.h"
#include "CFrameCommands.h"
#include "CHelpWindow.h"
#include "CItemPropertiesWnd.h"
#include "CMessageFilterSet.h"
#include "CMirelSelectEDBFileDlg.h"
#include "COlmEngine.h"
#include "CQuensoMailPreviewView.h"
#include "CQuensoOtherItemView.h"
#include "CShell.h"
#include "CTextPreviewDlg.h"
#include "CommandIds.h"
#include "ItemGridRow.h"
#include "SnapshotFile.h"
#include "TempFolder.h"
#include "TestWait.h"
#include "WindowMessages.h"
#include "WriterLinkProtocol.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QtEndian>

namespace {

// Builds a 1076-byte image, all zero at first, with four magic bytes at offset 0, the archive path
// at offset 4 and the temp folder at offset 524, each written as little-endian UTF-16 units. The
// zero fill ends any text that is shorter than its field. For example, "a.olm" fills bytes 4 to
// 13, and bytes 14 to 523 stay zero. Another magic gives an otherwise well-formed file that the
// loader has to reject.
QByteArray SnapshotBytes(const QString& archive, const QString& temp, const char* magic = "ORLP")
{
    QByteArray bytes(1076, '\0');
    bytes.replace(0, 4, QByteArray(magic, 4));
    const auto put = [&bytes](int offset, const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i)
            qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + offset + 2 * i);
    };
    put(4, archive);
    put(524, temp);
    return bytes;
}

class FrameCommandsTest : public ArchiveBrowseTest
{
protected:
    // Waits until the frame is the active window, so that the keys sent next reach a focused child
    // of an active window.
    void Activate()
    {
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get(), TestWait::kHangMs));
    }

    // Always writes the same recovery.orlonp in the fixture's directory and truncates any earlier
    // content. A failed open only records a test failure, and the path is still returned.
    QString WriteSnapshot(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("recovery.orlonp"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // The path becomes the answer to the file dialog that the command opens, so it has to be
    // queued before the command is sent.
    void LoadSnapshot(const QString& path)
    {
        CShell::QueueDialogAnswer(path);
        frame->OnCommand(CommandIds::kLoadSnapshot);
    }
};

TEST_F(FrameCommandsTest, HelpTopicsAreRemappedAndAMissingPageIsReported)
{
    // Topic 1508 shows the page of topic 1510, while 1203 maps to itself.
    SendWindowMessage(frame.get(), WM_SHOW_HELP_TOPIC, 1508);
    CHelpWindow* help = frame->Commands().HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->CurrentPage(), CHelpWindow::TopicPage(1510));
    SendWindowMessage(frame.get(), WM_SHOW_HELP_TOPIC, 1203);
    EXPECT_EQ(help->CurrentPage(), CHelpWindow::TopicPage(1203));

    // A topic that has no page reports the missing html file and does not navigate, so the page of
    // 1203 stays.
    SendWindowMessage(frame.get(), WM_SHOW_HELP_TOPIC, 4711);
    EXPECT_EQ(CMessageBox::ShownTexts(),
              QStringList{QStringLiteral("4711.html file not exist, please reinstall software ")});
    EXPECT_EQ(help->CurrentPage(), CHelpWindow::TopicPage(1203));

    frame->OnCommand(CommandIds::kSoftwareHelp);
    EXPECT_EQ(help->CurrentPage(), CHelpWindow::IndexPage());
}

TEST_F(FrameCommandsTest, CtrlRRunsSelectFileOnceAndCtrlXStillCutsInALineEdit)
{
    // Ctrl+R on the tree must reach the file chooser exactly once, not once for each route that
    // the key could take.
    Activate();
    QTest::keyClick(Tree(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(m_chooser->m_nCalls, 1);

    auto* edit = new QLineEdit(frame.get());
    edit->setText(QStringLiteral("cut me"));
    edit->show();
    edit->setFocus();
    edit->selectAll();
    // The close question that Ctrl+X also raises is answered No ahead of time, so the frame stays
    // open.
    CMessageBox::SetNextAnswer(CMessageBox::Answer::No);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(edit->text().isEmpty()) << "the key still reaches the focused window";
    QCoreApplication::processEvents();
    EXPECT_EQ(CMessageBox::ShownTexts().size(), 1) << "the close question was asked, after the key";
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(FrameCommandsTest, F6GoesToTheNextPaneAndShiftF6Back)
{
    Activate();
    Tree()->setFocus();
    // The check uses isAncestorOf because focus lands on a child of each view, not on the view
    // itself.
    QTest::keyClick(Tree(), Qt::Key_F6);
    EXPECT_TRUE(frame->OtherItemView()->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(frame->FolderView()->isAncestorOf(QApplication::focusWidget()));
}

// Linux file choosers tell case apart: each picker offers both spellings of its extension.
TEST(FileFilters, NameTheirFilesAndOfferBothSpellingsOfTheExtension)
{
    // Each case pairs a raw filter with the label that must start its converted form, and with
    // names in both spellings that some pattern must accept.
    struct Case
    {
        QString filter;
        QString label;
        QStringList names;
    };
    const Case cases[] = {
        {CMirelSelectEDBFileDlg::kBrowseFilter,
         QStringLiteral("OLM File"),
         {QStringLiteral("mail.olm"), QStringLiteral("MAIL.OLM")}},
        {CFrameCommands::kSnapshotFilter,
         QStringLiteral("Snp File"),
         {QStringLiteral("recovery.orlonp"), QStringLiteral("RECOVERY.ORLONP")}},
    };
    for (const Case& c : cases) {
        const QString qtFilter = CShell::QtFilter(c.filter);
        EXPECT_TRUE(qtFilter.startsWith(c.label)) << qPrintable(qtFilter);
        // The patterns are the space-separated words between the last '(' and the final character,
        // which chopped(1) drops. For a filter shaped like "Label (*.x *.X)" this gives "*.x" and
        // "*.X".
        const qsizetype open = qtFilter.lastIndexOf(QLatin1Char('('));
        const QStringList patterns = qtFilter.mid(open + 1).chopped(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& name : c.names) {
            // A wildcard regular expression matches case-sensitively here, so a lower-case pattern
            // on its own would not accept the upper-case name.
            const bool offered = std::any_of(patterns.begin(), patterns.end(), [&name](const QString& pattern) {
                return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                    .match(name)
                    .hasMatch();
            });
            EXPECT_TRUE(offered) << qPrintable(name) << " in " << qPrintable(qtFilter);
        }
    }
}

TEST_F(FrameCommandsTest, ASnapshotIsRefusedWhileBusy)
{
    // CBusyScope keeps the operations busy until the test ends.
    CBusyScope busy(Ops());
    frame->OnCommand(CommandIds::kLoadSnapshot); // refused before any file is asked for
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{CArchiveOperations::kStopFirst});
    EXPECT_TRUE(RootTexts().isEmpty());
}

TEST_F(FrameCommandsTest, TheLeftSplitBarCannotBeDragged)
{
    QSplitterHandle* handle = frame->LeftSplitter()->handle(1);
    ASSERT_NE(handle, nullptr);
    const QList<int> before = frame->LeftSplitter()->sizes();
    // The press, an 80-pixel move down and a release at the moved point make up a complete drag on
    // the first handle.
    QTest::mousePress(handle, Qt::LeftButton);
    QTest::mouseMove(handle, handle->rect().center() + QPoint(0, 80));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->rect().center() + QPoint(0, 80));
    EXPECT_EQ(frame->LeftSplitter()->sizes(), before);
}

TEST_F(FrameCommandsTest, SettingsAreWrittenOnOkAndReadBackIntoTheFrame)
{
    // OnCommand runs the settings dialog modally and only returns once it closes. The zero-delay
    // timer therefore fires inside the dialog's event loop, where it ticks two boxes and presses
    // OK. An ASSERT in this lambda leaves only the lambda.
    QTimer::singleShot(0, frame.get(), [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QCheckBox*>(QStringLiteral("check1085"))->setChecked(true);
        dialog->findChild<QCheckBox*>(QStringLiteral("check1087"))->setChecked(true);
        dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    });
    frame->OnCommand(CommandIds::kSettings);
    // Ticking check1085 and check1087 turns on flags 1 and 4, while flags 0, 2 and 3 stay off.
    const bool expected[] = {false, true, false, false, true};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(frame->SettingFlag(i), expected[i]) << i;
}

TEST_F(FrameCommandsTest, ASnapshotRegistersItsArchiveAsARootThatOpensInAWorkFolderOfItsOwn)
{
    const QString archive = WriteArchive(QStringLiteral("a.olm"));
    // other.olm is opened first, so the test can show that the load closes it.
    OpenOne(WriteArchive(QStringLiteral("other.olm")));
    const QString named = m_dir.filePath(QStringLiteral("user files"));
    QDir().mkpath(named);
    // keep.txt marks the user's folder, so the test can check after shut-down that only the
    // engine's subfolder went away.
    QFile keep(named + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();

    LoadSnapshot(WriteSnapshot(SnapshotBytes(archive, named)));
    // No message box may appear during the load. Any texts that were shown are joined with '|' to
    // make a failure readable.
    EXPECT_TRUE(CMessageBox::ShownTexts().isEmpty()) << CMessageBox::ShownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(RootTexts(), QStringList{archive}) << "the archives open before are closed";
    EXPECT_TRUE(Ops().m_engines.empty());
    // A loaded root has only a to-parse placeholder child and no engine until it is clicked.
    EXPECT_EQ(Tree()->ItemText(Tree()->FirstChild(RootOf(archive))), CQuensoFolderView::kToParse);

    // Clicking the label starts parsing, and processEvents lets the queued work finish before
    // Inbox is looked up.
    frame->FolderView()->OnClickTree({RootOf(archive), CFolderTreeCtrl::HitZone::Label});
    QCoreApplication::processEvents();
    EXPECT_NE(Folder(RootOf(archive), QStringLiteral("Local/Inbox")), 0u);
    EXPECT_TRUE(Ops().m_strWorkFolder.startsWith(named + QStringLiteral("/TempBkp/")));

    frame.reset(); // shut-down removes the engine's own work folder only
    EXPECT_TRUE(QFile::exists(named + QStringLiteral("/keep.txt")));
}

TEST_F(FrameCommandsTest, ASnapshotClearsWhatShowedAnItemOfTheArchivesItClosed)
{
    const QString archive = WriteArchive(QStringLiteral("a.olm"));
    OpenOne(archive);
    // This listing, the properties window and the preview of the first row are all state that the
    // snapshot load must clear.
    SendWindowMessage(frame.get(), WM_LIST_FOLDER, Folder(RootOf(archive), QStringLiteral("Local/Inbox")));
    const CGridRow* row = frame->ListView()->GridCtrl()->RowAtLine(0);
    ASSERT_NE(row, nullptr);
    frame->ListView()->PropertiesRequest (*row)();
    ASSERT_NE(frame->findChild<CItemPropertiesWnd*>(), nullptr);
    // The first row of the listing is previewed.
    ASSERT_FALSE(g_pPreviewView->m_strSubject.isEmpty());
    ASSERT_FALSE(g_pPreviewView->IsFullPage());

    const QString temp = m_dir.filePath(QStringLiteral("temp"));
    QDir().mkpath(temp);
    LoadSnapshot(WriteSnapshot(SnapshotBytes(archive, temp)));
    // The properties window goes by deferred delete, so posted deletions are flushed before the
    // check that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(CMessageBox::ShownTexts().isEmpty()) << CMessageBox::ShownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(g_pPreviewView->m_strSubject.isEmpty());
    EXPECT_TRUE(g_pPreviewView->m_strFrom.isEmpty());
    EXPECT_TRUE(g_pPreviewView->m_strTo.isEmpty());
    EXPECT_FALSE(g_pPreviewView->AttachmentsShown());
    EXPECT_TRUE(g_pPreviewView->TextPane()->toPlainText().isEmpty());
    EXPECT_TRUE(g_pPreviewView->IsFullPage()) << "a status page in place of the closed item";
    EXPECT_EQ(frame->findChild<CItemPropertiesWnd*>(), nullptr);
}

TEST_F(FrameCommandsTest, SaveRecoverySnapshotWritesWhatLoadReadsBack)
{
    QMenu* file = frame->menuBar()->actions().constFirst()->menu();
    QAction* save = frame->CommandAction(CommandIds::kSaveSnapshot);
    // Save is enabled only when the File menu is about to show, so aboutToShow is emitted by hand
    // before each check.
    Q_EMIT file->aboutToShow();
    EXPECT_FALSE(save->isEnabled()) << "no archive to save";

    const QString archive = WriteArchive(QStringLiteral("a.olm"));
    OpenOne(WriteArchive(QStringLiteral("b.olm")));
    OpenOne(archive);
    // Two archives are open and a.olm was opened last, so selecting its Inbox is what decides
    // which archive the snapshot records.
    Tree()->SelectItem(Folder(RootOf(archive), QStringLiteral("Local/Inbox")));
    Q_EMIT file->aboutToShow();
    ASSERT_TRUE(save->isEnabled());
    const QString snapshot = m_dir.filePath(QStringLiteral("saved.orlonp"));
    CShell::QueueDialogAnswer(snapshot);
    save->trigger();
    EXPECT_TRUE(CMessageBox::ShownTexts().isEmpty()) << CMessageBox::ShownTexts().join(QLatin1Char('|')).toStdString();

    SnapshotContent written;
    QString error;
    ASSERT_TRUE(ReadSnapshotFile(snapshot, written, error)) << qPrintable(error);
    EXPECT_EQ(written.archivePath, archive) << "the archive of the folder chosen in the tree";
    // The paths are compared as QDir values, so two spellings of the same folder still match.
    EXPECT_EQ(QDir(written.tempFolder), QDir(GetTempFolderPath()));

    // Reading back the file that was just written must reopen only a.olm, and it parses on its
    // first click like any snapshot root.
    LoadSnapshot(snapshot);
    EXPECT_TRUE(CMessageBox::ShownTexts().isEmpty()) << CMessageBox::ShownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(RootTexts(), QStringList{archive});
    frame->FolderView()->OnClickTree({RootOf(archive), CFolderTreeCtrl::HitZone::Label});
    QCoreApplication::processEvents();
    EXPECT_NE(Folder(RootOf(archive), QStringLiteral("Local/Inbox")), 0u);
}

TEST_F(FrameCommandsTest, ARowsPropertiesShowTheFieldsOfItsItemInAWindowOfTheirOwn)
{
    const QString archive = WriteArchive(QStringLiteral("a.olm"));
    OpenOne(archive);
    SendWindowMessage(frame.get(), WM_LIST_FOLDER, Folder(RootOf(archive), QStringLiteral("Local/Inbox")));
    const CGridRow* row = frame->ListView()->GridCtrl()->RowAtLine(0);
    ASSERT_NE(row, nullptr);
    const QString subject = row->GetItem(kCellSubject)->Text();
    frame->ListView()->PropertiesRequest (*row)();

    auto* window = frame->findChild<CItemPropertiesWnd*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The title joins the window's fixed title and the row's subject with " - ".
    EXPECT_EQ(window->windowTitle(), CItemPropertiesWnd::kTitle + QStringLiteral(" - ") + subject);
    QTableWidget* grid = window->View()->Grid();
    const QList<QTableWidgetItem*> found = grid->findItems(QStringLiteral("OPFMessageCopySubject"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    const int line = found.first()->row();
    // Columns 1 to 3 hold the property's tag, its type name and its value.
    EXPECT_EQ(grid->item(line, 1)->text(), QStringLiteral("0x0037001F"));
    EXPECT_EQ(grid->item(line, 2)->text(), QStringLiteral("PT_UNICODE"));
    EXPECT_EQ(grid->item(line, 3)->text(), subject);
    grid->setCurrentCell(line, 0);
    EXPECT_EQ(window->View()->TextDlg()->Text(), subject) << "the value as the file's UTF-8 text";
    // Each value also lives in a file, and kPathColumn holds that file's path.
    const QString valueFile = grid->item(line, CAdvancePropertyView::kPathColumn)->text();
    EXPECT_TRUE(QFileInfo(valueFile).isFile());

    window->close();
    // The value files are deleted once the closed window is destroyed, so deferred deletions are
    // flushed first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(QFileInfo::exists(valueFile)) << "the value files go with the window";

    // While operations are busy, the request shows the wait text and opens nothing.
    CBusyScope busy(Ops());
    frame->ListView()->PropertiesRequest (*row)();
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{CQuensoFolderView::kWaitText});
    EXPECT_EQ(frame->findChild<CItemPropertiesWnd*>(), nullptr);
}

TEST_F(FrameCommandsTest, AFailedSnapshotLeavesTheOpenArchivesAlone)
{
    const QString archive = WriteArchive(QStringLiteral("a.olm"));
    OpenOne(archive);
    // Clearing the record drops what the open produced, so the comparison sees only the load's
    // messages.
    CMessageBox::ClearShownTexts();
    const QString made = m_dir.filePath(QStringLiteral("made"));
    LoadSnapshot(WriteSnapshot(SnapshotBytes(archive, made, "PK\x03\x04")));
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{QStringLiteral("invalid snapshot file")});
    // A rejected file must not create its temp folder.
    EXPECT_FALSE(QDir(made).exists());
    EXPECT_EQ(RootTexts(), QStringList{archive});
    EXPECT_NE(Tree()->FirstChild(RootOf(archive)), 0u);
}

TEST_F(FrameCommandsTest, TheFramesFilterSetDecides)
{
    // With no filter set every message passes. A set in item-type mode 1 that lists only Calendar
    // rejects the note and accepts the appointment.
    const auto gate = [this](const QString& from, const QString& to, const QString& subject, const QDateTime& date,
                             const QString& messageClass) {
        return frame->PassesMessageFilter(from, to, subject, date, messageClass);
    };
    const QDateTime when(QDate(2020, 1, 1), QTime(9, 0), Qt::UTC);
    EXPECT_TRUE(gate(QStringLiteral("Ann"), QString(), QString(), when, QStringLiteral("IPM.Note")));
    frame->m_pFilterSet = std::make_unique<CMessageFilterSet>();
    frame->m_pFilterSet->m_itemType.m_nMode = 1;
    frame->m_pFilterSet->m_itemType.m_types = {QStringLiteral("Calendar")};
    EXPECT_FALSE(gate(QStringLiteral("Ann"), QString(), QString(), when, QStringLiteral("IPM.Note")));
    EXPECT_TRUE(gate(QStringLiteral("Ann"), QString(), QString(), when, QStringLiteral("IPM.Appointment")));
}

} // namespace

namespace {

// OnCopyData takes a reply kind and a payload, and returns 1 only when it used the payload. Kind 3
// carries an 8-byte little-endian size for the reply engine. Kind 4 needs 1204 bytes holding two
// 300-character text fields at offsets 0 and 600, so 1200 bytes are refused. Kind 7 is refused as
// well.
TEST_F(FrameCommandsTest, WriterRepliesOfTheExactSizesReachTheReplyEngine)
{
    OpenOne(WriteArchive(QStringLiteral("a.olm")));
    COlmEngine* engine = Ops().m_engines.front().get();
    QByteArray size(8, '\0');
    qToLittleEndian<qint64>(1610612736, size.data());
    EXPECT_EQ(frame->OnCopyData(3, size), 0) << "no reply engine: nothing changes";

    frame->m_pstReplyEngine = engine;
    // A payload one byte short is ignored, so the engine's size stays 0.
    EXPECT_EQ(frame->OnCopyData(3, size.left(7)), 0);
    EXPECT_EQ(engine->PstSize(), 0);
    EXPECT_EQ(frame->OnCopyData(3, size), 1);
    EXPECT_EQ(engine->PstSize(), 1610612736);

    QByteArray names(1204, '\0');
    ASSERT_TRUE(WriterLink::PutText(names, 0, 300, QStringLiteral("Mail.pst")));
    ASSERT_TRUE(WriterLink::PutText(names, 600, 300, QStringLiteral("/out/Mail.pst")));
    EXPECT_EQ(frame->OnCopyData(4, names.left(1200)), 0);
    EXPECT_EQ(frame->OnCopyData(4, names), 1);
    EXPECT_EQ(frame->m_pstNames1, QStringList{QStringLiteral("Mail.pst")});
    EXPECT_EQ(frame->m_pstNames2, QStringList{QStringLiteral("/out/Mail.pst")});

    // Texts without a terminator end with their field.
    QByteArray unterminated(1204, 'A');
    EXPECT_EQ(frame->OnCopyData(4, unterminated), 1);
    EXPECT_EQ(frame->m_pstNames1.last().size(), 300);
    EXPECT_EQ(frame->m_pstNames2.last().size(), 300);
    EXPECT_EQ(frame->OnCopyData(7, names), 0);
    // Cleared so that the frame no longer points at the engine that Ops() owns.
    frame->m_pstReplyEngine = nullptr;
}

} // namespace
