// The main window as a user meets it, on a real X server: keys typed with and without pauses
// reach the window that has the keyboard, windows are grabbed from the screen, help opens over
// a wizard.
#include "ArchiveBrowseFixture.h"

#include "CFilterHeader.h"
#include "CFindMessageDlg.h"
#include "CFoundMessageWnd.h"
#include "CFrameCommands.h"
#include "CHelpWindow.h"
#include "CIconStatic.h"
#include "CMirelPropSheet.h"
#include "COlmEngine.h"
#include "CProcessingDlg.h"
#include "CQuensoMailPreviewView.h"
#include "CSaveRun.h"
#include "CUnparsedFilesDlg.h"
#include "CWizardArchiveChooser.h"
#include "CommandIds.h"
#include "ItemGridRow.h"
#include "OlmItemXml.h"
#include "TestWait.h"
#include "WhenModalShown.h"
#include "WindowMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

// Folder of every mail inside the archive; the tree shows it as "Local/Inbox".
const QString kInbox = QStringLiteral("Local/com.microsoft.__Messages/Inbox/");
// Seven senders for 35 mails, sender i % 7 writing mail i, so each has exactly 5, e.g. index 4
// writes mails 4, 11, 18, 25 and 32, the 5 rows a filter on "Miriam" leaves.
const QStringList kSenders = {QStringLiteral("Ann Lee"),   QStringLiteral("Bob Baker"),   QStringLiteral("Carl Cole"),
                              QStringLiteral("Dora Diaz"), QStringLiteral("Miriam Moss"), QStringLiteral("Olaf Ortiz"),
                              QStringLiteral("Tina Tate")};
constexpr int kInboxMails = 35;

// An inbox of 35 mails, the senders taking turns, one a minute.
QList<OlmZipItem> InboxArchive()
{
    QList<OlmZipItem> items;
    for (int i = 0; i < kInboxMails; ++i) {
        OlmItemXml::Mail mail = OlmItemXml::SampleMail();
        const QString sender = kSenders.at(i % kSenders.size());
        // The mailbox name is the sender's first word in lower case.
        mail.from = {{sender, sender.section(QLatin1Char(' '), 0, 0).toLower() + QStringLiteral("@example.com")}};
        mail.subject = QStringLiteral("Weekly note %1").arg(i);
        // Received is 10:00 UTC plus i minutes, e.g. i = 2 gives 10:02:00; the ISO string's
        // trailing "Z" is chopped off, and sent takes the same value.
        mail.received = QDateTime(QDate(2012, 3, 4), QTime(10, 0), Qt::UTC).addSecs(60LL * i).toString(Qt::ISODate);
        mail.received.chop(1);
        mail.sent = mail.received;
        // The entry name pads i to five digits, e.g. message_00007.xml, so name order matches mail
        // order.
        items.append(
            {kInbox + QStringLiteral("message_%1.xml").arg(i, 5, 10, QLatin1Char('0')), OlmItemXml::MailXml(mail)});
    }
    return items;
}

// Each key goes to whatever has the keyboard when it is pressed. At a '|' the typist pauses
// until the header has handed on what was typed, as a pause longer than the typing pause does;
// the other keys come one right after the other, within the typing pause.
void TypeWithAPause(CFilterHeader* header, const QString& text)
{
    // The spy records from the start of typing, so a change handed on before a '|' is reached
    // needs no wait.
    QSignalSpy handedOn(header, &CFilterHeader::FilterChanged);
    for (const QChar c : text) {
        if (c == QLatin1Char('|')) {
            if (handedOn.isEmpty()) {
                ASSERT_TRUE(handedOn.wait(TestWait::kHangMs));
            }
            continue;
        }
        // Focus is looked up for each key, so every key lands wherever focus is at that moment;
        // the test then checks focus never left the box.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, c.toLatin1());
    }
}

// The window as the screen shows it, not as the widget would paint itself.
QImage FromScreen(const QWidget* window)
{
    // frameGeometry includes the window frame, and grabWindow with id 0 copies that area of the
    // whole screen, so only what the screen really shows is seen.
    const QRect area = window->frameGeometry();
    return window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

int ColourCount(const QImage& image)
{
    QSet<QRgb> colours;
    // Every second pixel in each direction, a quarter of the image, is sampled; a blank window
    // gives one or two colours, hence the tests' threshold of more than 2.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return int(colours.size());
}

class FrameWalkTest : public ArchiveBrowseTest
{
protected:
    // The window that gets the keys, as the window manager hands it over.
    static void Activate(QWidget* window)
    {
        // activateWindow is only a request; waiting for activeWindow makes sure later keys reach
        // this window.
        window->activateWindow();
        ASSERT_TRUE(TestWait::Until([window] { return QApplication::activeWindow() == window; }));
    }

    // The inbox of the 35 mails, listed as a click on it lists it.
    TreeItem OpenAndListInbox()
    {
        const QString path = WriteArchive(QStringLiteral("inbox.olm"), InboxArchive());
        OpenOne(path);
        const TreeItem inbox = Folder(RootOf(path), QStringLiteral("Local/Inbox"));
        // Sent, not posted, so the inbox is listed when this returns.
        SendWindowMessage(frame.get(), WM_LIST_FOLDER, inbox);
        return inbox;
    }

    CItemReportCtrl* Grid() const { return frame->ListView()->GridCtrl(); }
    // line is the visual row, cell the column.
    QString CellAt(int line, int cell) const { return Grid()->RowAtLine(line)->GetItem(cell)->Text(); }

    void CloseWhileTheCommandOpensAPendingArchive(int command);
};

TEST_F(FrameWalkTest, AFilterBoxKeepsEveryKeyTypedAndTheCaptionCountsTheRowsItShows)
{
    OpenAndListInbox();
    Activate(frame.get());
    ASSERT_EQ(Grid()->model()->rowCount(), kInboxMails);
    // Remembered to check that filtering leaves the preview alone.
    const QString previewed = g_pPreviewView->m_strSubject;
    QLineEdit* from = Grid()->FilterHeader()->FilterEdit(kCellFrom);
    // A real click gives the box focus as a user's click does.
    QTest::mouseClick(from, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), from);

    // "Mir" is typed, the typist waits for the header to hand the filter on, then "iam" follows;
    // all six letters must be in the box with the caret after the last.
    TypeWithAPause(Grid()->FilterHeader(), QStringLiteral("Mir|iam"));
    EXPECT_EQ(from->text(), QStringLiteral("Miriam"));
    EXPECT_EQ(QApplication::focusWidget(), from);
    EXPECT_EQ(from->cursorPosition(), 6);

    // The grid filters after the header hands on; 5 of the 35 rows are Miriam's.
    ASSERT_TRUE(TestWait::Until([this] { return Grid()->model()->rowCount() == 5; }));
    EXPECT_EQ(frame->ListView()->Caption()->Text(), QStringLiteral("Inbox ( 5 of 35 )"));
    EXPECT_EQ(QApplication::focusWidget(), from);
    // Filtering is no choice of a row: the preview stays, and the hidden row is no longer current.
    EXPECT_EQ(g_pPreviewView->m_strSubject, previewed);
    EXPECT_EQ(Grid()->GetCurRow(), nullptr);

    // Ctrl+A then Backspace empties the box, which brings back every row and the plain caption.
    QTest::keyClick(from, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(from, Qt::Key_Backspace);
    ASSERT_TRUE(TestWait::Until([this] { return Grid()->model()->rowCount() == kInboxMails; }));
    EXPECT_EQ(frame->ListView()->Caption()->Text(), QStringLiteral("Inbox ( 35 )"));
}

TEST_F(FrameWalkTest, ARowClickedDuringAListingIsPreviewedWhenTheListingEnds)
{
    const QString path = WriteArchive(QStringLiteral("inbox.olm"), InboxArchive());
    OpenOne(path);
    // The click comes inside the listing: when the third row is inserted, the second row (index 1)
    // is clicked at its sender cell's centre while the rest are still to come.
    QObject::connect(Grid()->model(), &QAbstractItemModel::rowsInserted, Grid(), [this] {
        if (Grid()->model()->rowCount() != 3)
            return;
        const QModelIndex second = Grid()->model()->index(1, kCellFrom);
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->visualRect(second).center());
    });
    SendWindowMessage(frame.get(), WM_LIST_FOLDER, Folder(RootOf(path), QStringLiteral("Local/Inbox")));
    // Disconnected once the listing returns, so later insertions click nothing.
    Grid()->model()->disconnect(Grid());

    ASSERT_EQ(Grid()->model()->rowCount(), kInboxMails);
    // The clicked row stays current after all 35 rows are in, and the preview holds that row's
    // subject and date-time key.
    EXPECT_EQ(Grid()->currentIndex().row(), 1);
    EXPECT_EQ(g_pPreviewView->m_strSubject, CellAt(1, kCellSubject));
    EXPECT_EQ(g_pPreviewView->GetItemKey(), CellAt(1, kCellDateTime)) << "the item itself was opened";
}

TEST_F(FrameWalkTest, KeysPressedDuringAnOpenAreAnswered)
{
    struct Case
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool onProcessingWindow;
        bool opensHelp;
    };
    const Case cases[] = {
        {"Ctrl+R", Qt::Key_R, Qt::ControlModifier, false, false},
        {"Ctrl+R in Processing", Qt::Key_R, Qt::ControlModifier, true, false},
        {"F1 in Processing", Qt::Key_F1, Qt::NoModifier, true, true},
        {"Ctrl+H", Qt::Key_H, Qt::ControlModifier, false, true},
    };
    // 60 messages per archive; keyedWhileBusy then confirms the key really came during the open.
    OlmFixtureOptions options;
    options.messages = 60;
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMessageBox::ClearShownTexts();
        // Help left visible by an earlier case is hidden, so a visible help window shows this case
        // opened it.
        if (CHelpWindow* help = frame->Commands().HelpWindow())
            help->hide();
        // A new file per case, as an archive already held cannot be opened again.
        const QString path = WriteArchive(QStringLiteral("open%1.olm").arg(number++), options);
        Activate(frame.get());
        bool keyedWhileBusy = false;
        // A zero timer fires at the first event processing inside OpenOne, so the key is pressed
        // while the open runs; g_bBusy is read at that moment to prove it.
        QTimer::singleShot(0, frame.get(), [&] {
            QWidget* target = c.onProcessingWindow ? static_cast<QWidget*>(frame->ProcessingDialog()) : frame.get();
            Activate(target);
            keyedWhileBusy = g_bBusy != 0;
            QWidget* focus = QApplication::focusWidget();
            // Falls back to the target window when nothing inside it has focus.
            QTest::keyClick(focus != nullptr ? focus : target, c.key, c.modifiers);
        });
        OpenOne(path);
        ASSERT_TRUE(keyedWhileBusy);
        // No case runs the archive chooser while the open is in progress.
        EXPECT_EQ(m_chooser->m_nCalls, 0);
        CHelpWindow* help = frame->Commands().HelpWindow();
        // Help keys open help with no message box; Ctrl+R shows only the stop-first message, on
        // the frame or on the Processing window alike.
        if (c.opensHelp) {
            EXPECT_TRUE(help != nullptr && help->isVisible());
            EXPECT_TRUE(CMessageBox::ShownTexts().isEmpty());
        } else {
            EXPECT_EQ(CMessageBox::ShownTexts(), QStringList({CArchiveOperations::kStopFirst}));
        }
    }
}

TEST_F(FrameWalkTest, HelpOpenedFromTheWizardCanBeClosedAtOnce)
{
    frame->SetArchiveChooser(std::make_unique<CWizardArchiveChooser>());
    bool helpShown = false;
    bool helpClosedByItsKey = false;
    bool wizardStillOpen = false;
    WhenModalShown<CMirelPropSheet>([&](CMirelPropSheet* wizard) {
        // The wizard is modal while this runs, so help opens over it.
        wizard->findChild<QAbstractButton*>(QStringLiteral("m_wndHelpLink"))->click();
        CHelpWindow* help = frame->Commands().HelpWindow();
        helpShown = help != nullptr && QTest::qWaitForWindowExposed(help, TestWait::kHangMs);
        if (helpShown) {
            // As the window system delivers it: a window that a modal one blocks gets no keys.
            QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
            // Escape alone must close help, though the wizard is still modal.
            helpClosedByItsKey = !help->isVisible();
        }
        wizardStillOpen = wizard->isVisible();
        wizard->reject();
    });
    // Returns once the handler has rejected the wizard.
    frame->OnSelectFile();
    EXPECT_TRUE(helpShown);
    EXPECT_TRUE(helpClosedByItsKey);
    EXPECT_TRUE(wizardStillOpen);
}

TEST_F(FrameWalkTest, FindsMessageAndFoundWindowArePaintedOnTheScreen)
{
    OpenAndListInbox();
    CFindMessageDlg dialog(frame->Operations(), {}, frame.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, TestWait::kHangMs));
    // Searches the first tree node for "miriam" in the sender field.
    dialog.MirrorTree()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    dialog.findChild<QLineEdit*>(QStringLiteral("m_from"))->setText(QStringLiteral("miriam"));

    int boxColours = 0;
    // Test mode off so a real QMessageBox reaches the screen; it is back on as soon as OnFindNow
    // returns.
    CMessageBox::SetTestMode(false);
    // Painted once the screen shows more than the blank window.
    WhenModalShown<QMessageBox>([&boxColours](QMessageBox* box) {
        // Polls the screen until the box shows more than 2 colours; boxColours keeps the last
        // count for the check below.
        TestWait::Until([&] {
            boxColours = ColourCount(FromScreen(box));
            return boxColours > 2;
        });
        box->accept();
    });
    dialog.OnFindNow();
    CMessageBox::SetTestMode(true);
    EXPECT_GT(boxColours, 2) << "the summary box";

    // The first hit is selected and opened in its own window, which must also be painted on
    // screen.
    ASSERT_TRUE(dialog.ResultGrid()->SetCurSel(0));
    CFoundMessageWnd* found = dialog.OpenFoundMessage();
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(found, TestWait::kHangMs));
    int foundColours = 0;
    TestWait::Until([&] {
        foundColours = ColourCount(FromScreen(found));
        return foundColours > 2;
    });
    EXPECT_GT(foundColours, 2) << "the found-message window";
}

TEST_F(FrameWalkTest, AHitIsNotOpenedWhileTheStoppedSearchUnwinds)
{
    OpenAndListInbox();
    CFindMessageDlg dialog(frame->Operations(), {}, frame.get());
    dialog.show();
    dialog.MirrorTree()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    dialog.findChild<QLineEdit*>(QStringLiteral("m_from"))->setText(QStringLiteral("example"));
    // One row per batch, so rowsInserted fires for each hit and the walk can be stopped right
    // after the second.
    dialog.ResultGrid()->Model()->SetBatchRows(1);
    CFoundMessageWnd* openedDuringUnwinding = nullptr;
    bool acted = false;
    QObject::connect(dialog.ResultGrid()->model(), &QAbstractItemModel::rowsInserted, &dialog, [&] {
        // acted lets the handler run once: at the second row it clicks Stop, selects the first hit
        // and tries to open it while the walk still unwinds.
        if (acted || dialog.ResultGrid()->model()->rowCount() < 2)
            return;
        acted = true;
        dialog.findChild<QPushButton*>(QStringLiteral("m_stop"))->click();
        dialog.ResultGrid()->SetCurSel(0);
        openedDuringUnwinding = dialog.OpenFoundMessage();
    });
    dialog.OnFindNow();
    ASSERT_TRUE(acted);
    // The open is refused during unwinding, and the stop left fewer than 35 hits.
    EXPECT_EQ(openedDuringUnwinding, nullptr);
    EXPECT_LT(dialog.ResultGrid()->model()->rowCount(), kInboxMails);

    // After OnFindNow returns, the same hit opens.
    ASSERT_TRUE(dialog.ResultGrid()->SetCurSel(0));
    EXPECT_NE(dialog.OpenFoundMessage(), nullptr) << "once the walk has ended";
}

// Save and Find open the pending archives first; a close confirmed during that open ends the
// command there, with no wizard or dialog over the closed window.
void FrameWalkTest::CloseWhileTheCommandOpensAPendingArchive(int command)
{
    // One archive in multiple mode is handed to the frame, which keeps it pending for the command
    // to open.
    CArchiveSelection pending;
    pending.m_bMultiple = true;
    pending.m_archives = {{WriteArchive(QStringLiteral("pending.olm")), WorkBase()}};
    QDir().mkpath(WorkBase());
    frame->OpenChosenArchives(pending);
    QSignalSpy closed(frame.get(), &CMainFrame::FrameClosed);
    int wizardsRun = 0;
    // Save's wizard is replaced by a counter returning no choice, so any wizard run is counted.
    frame->Commands().SaveRun().m_wizard = [&wizardsRun](QWidget*) {
        ++wizardsRun;
        return std::optional<CSaveChoices>();
    };
    int findDialogsShown = 0;
    QTimer watch;
    // Every 5 ms a Find dialog that is the active modal is counted and closed, so a dialog shown
    // after the close cannot block the test.
    QObject::connect(&watch, &QTimer::timeout, &watch, [&findDialogsShown] {
        if (auto* find = qobject_cast<CFindMessageDlg*>(QApplication::activeModalWidget())) {
            ++findDialogsShown;
            find->close();
        }
    });
    watch.start(5);
    // The close comes at the first step of the open.
    const auto closeDuringTheOpen = [this] {
        // Queued on a zero timer, it fires at the first event processing of the open, answers the
        // confirmation Yes in advance and closes the frame.
        QTimer::singleShot(0, frame.get(), [this] {
            CMessageBox::SetNextAnswer(CMessageBox::Answer::Yes);
            frame->close();
        });
    };
    if (command == CommandIds::kFindMessage) {
        // Find first asks which unparsed archives to open; the first is checked and the close
        // queued before OK, so the open starts with the close waiting.
        WhenModalShown<CUnparsedFilesDlg>([&](CUnparsedFilesDlg* chooser) {
            chooser->List()->topLevelItem(0)->setCheckState(0, Qt::Checked);
            closeDuringTheOpen();
            chooser->OnOK();
        });
    } else {
        // Save has no such chooser, so the close is queued straight before the command.
        closeDuringTheOpen();
    }
    frame->OnCommand(command);
    // Once the window has closed and what that posted has been handled, nothing more comes.
    ASSERT_TRUE(TestWait::Until([&closed] { return !closed.isEmpty(); }));
    // Handles what the close posted before the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(CMessageBox::ShownTexts(),
              QStringList({QStringLiteral("Are you sure, you want to close this application ?")}));
    // Exactly one close, with no Save wizard or Find dialog after it.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(wizardsRun, 0);
    EXPECT_EQ(findDialogsShown, 0);
}

TEST_F(FrameWalkTest, ACloseConfirmedWhileSaveOpensPendingArchivesEndsTheSave)
{
    CloseWhileTheCommandOpensAPendingArchive(CommandIds::kSave);
}

TEST_F(FrameWalkTest, ACloseConfirmedWhileFindOpensPendingArchivesEndsTheFind)
{
    CloseWhileTheCommandOpensAPendingArchive(CommandIds::kFindMessage);
}

} // namespace
