/*
 * Tests of the Find dialog and its report modes over archives opened through the browse fixture.
 * The dialog mirrors the frame's tree of open archives as a checkable tree. A search or an
 * analysis walks the checked folders through each engine and ends with a summary in a message box,
 * which the tests read back from CMessageBox. The engines' stop hooks are replaced here so a test
 * can act from inside a running walk. Search hits fill a grid whose double-clicked rows open
 * message windows of their own, while report modes fill the analysis page's grid and a bar chart
 * from sorted counts. Later tests reach the dialog through the frame's commands and use timer
 * watches to act on modal dialogs as they appear.
 */
#include "CFindMessageDlg.h"
#include "ArchiveBrowseFixture.h"
#include "CAnalysePage.h"
#include "CFoundMessageWnd.h"
#include "COlmEngine.h"
#include "CQuensoMailPreviewView.h"
#include "CUnparsedFilesDlg.h"
#include "CViewerApp.h"
#include "ItemGridRow.h"
#include "ShownText.h"
#include "SortReportCounts.h"
#include "TestWait.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

// Folder path inside the archive under which the generated mail items are written.
const QString kInbox = QStringLiteral("Local/com.microsoft.__Messages/Inbox");

// Runs an action at the engine's next pump call, once.
std::function<void()> g_atNextPump;

// The pump of the operations, after the action.
std::function<bool()> ActingPump(const CArchiveOperations& operations)
{
    // The operations are captured by reference, so they must outlive the hook. std::exchange
    // empties g_atNextPump before the action runs, so the action fires only once even if it pumps
    // again. The hook's answer is PumpAndCheckStop's.
    return [&operations] {
        if (auto act = std::exchange(g_atNextPump, {}))
            act();
        return operations.PumpAndCheckStop();
    };
}

// Acts on the first modal dialog of the type that comes up, however long the work of the command
// before it pumps events; the watch ends with the context.
template <typename Dialog>
void WhenModal(QObject* context, std::function<void(Dialog*)> act)
{
    // The timer is parented to context, so it is deleted with the context if no matching dialog
    // ever shows.
    auto* watch = new QTimer(context);
    watch->setInterval(5);
    QObject::connect(watch, &QTimer::timeout, watch, [watch, act = std::move(act)] {
        // Every 5 ms the active modal widget is checked; anything that is not a Dialog is ignored.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        // The watch stops and is queued for deletion before act runs, so act is called once, even
        // when it opens further modals and pumps events.
        watch->stop();
        watch->deleteLater();
        act(dialog);
    });
    watch->start();
}

OlmItemXml::Mail MailFrom(const QString& name, int minute)
{
    // Builds a mail from name to Ann. Its subject and its sent and received times are offset by
    // minute minutes from a fixed UTC start, and the sender address is the name in lower case.
    OlmItemXml::Mail mail;
    mail.subject = QStringLiteral("Note %1").arg(minute);
    mail.from = {{name, name.toLower() + QStringLiteral("@example.com")}};
    mail.to = {{QStringLiteral("Ann"), QStringLiteral("ann@example.com")}};
    mail.received = QDateTime(QDate(2012, 3, 4), QTime(10, 0), Qt::UTC).addSecs(60LL * minute).toString(Qt::ISODate);
    // Drops the last character, the Z that an ISO string in UTC ends with, so the time is written
    // without a zone suffix.
    mail.received.chop(1);
    mail.sent = mail.received;
    mail.body = QStringLiteral("body");
    return mail;
}

class FindDialogTest : public ArchiveBrowseTest
{
protected:
    // Follows a slash-separated label path down from parent, taking at each level the first child
    // whose column 0 text matches. It returns null as soon as a level has no match. For
    // "Local/Inbox" it finds Local under parent, then Inbox under Local.
    QTreeWidgetItem* MirrorChild(QTreeWidgetItem* parent, const QString& labels) const
    {
        QTreeWidgetItem* item = parent;
        for (const QString& label : labels.split(QLatin1Char('/'))) {
            QTreeWidgetItem* found = nullptr;
            for (int i = 0; i < item->childCount() && found == nullptr; ++i)
                found = item->child(i)->text(0) == label ? item->child(i) : nullptr;
            if (found == nullptr)
                return nullptr;
            item = found;
        }
        return item;
    }
    QTreeWidgetItem* MirrorRoot(const CFindMessageDlg& dialog, const QString& path) const
    {
        // Top-level mirror items are matched by their text; for an opened archive root, the tests
        // pass the archive's path.
        for (int i = 0; i < dialog.MirrorTree()->topLevelItemCount(); ++i) {
            if (dialog.MirrorTree()->topLevelItem(i)->text(0) == path)
                return dialog.MirrorTree()->topLevelItem(i);
        }
        return nullptr;
    }
    void Check(QTreeWidgetItem* item, bool on = true) { item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked); }
    QString Cell(const CFindMessageDlg& dialog, int line, int cell) const
    {
        const CGridRow* row = dialog.ResultGrid()->RowAtLine(line);
        // Empty when the grid has no row at that line.
        return row != nullptr ? row->GetItem(cell)->Text() : QString();
    }
    static void Type(CFindMessageDlg& dialog, const char* name, const QString& text)
    {
        // The name must be the object name of an existing line edit in the dialog.
        dialog.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(text);
    }
};

TEST(SortReportCounts, DescendingWithTiesInFirstSeenOrder)
{
    struct Case
    {
        QList<int> counts;
        QStringList names;
        QList<int> sortedCounts;
        QStringList sortedNames;
    };
    // Counts and names are sorted together, largest first, and ties keep their first-seen order.
    // In {1, 3, 2, 3, 1} for a to e, the two 3s keep b before d and the two 1s keep a before e.
    // The empty case and the all-equal case come back unchanged.
    const Case cases[] = {
        {{}, {}, {}, {}},
        {{1}, {QStringLiteral("a")}, {1}, {QStringLiteral("a")}},
        {{1, 3, 2, 3, 1},
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")},
         {3, 3, 2, 1, 1},
         {QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("e")}},
        {{2, 2, 2},
         {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")},
         {2, 2, 2},
         {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}},
    };
    for (const Case& c : cases) {
        QList<int> counts = c.counts;
        QStringList names = c.names;
        SortReportCounts(counts, names);
        EXPECT_EQ(counts, c.sortedCounts);
        EXPECT_EQ(names, c.sortedNames);
    }
}

TEST_F(FindDialogTest, MirrorCopiesEveryOpenArchiveInOrderLeavesPendingRootsOutAndChecksSubtrees)
{
    const QString a = WriteArchive(QStringLiteral("a.olm"));
    const QString b = WriteArchive(QStringLiteral("b.olm"));
    OpenOne(a);
    OpenOne(b);
    // The third archive is only pending, so the tree has three roots, but the mirror copies just
    // the two opened ones.
    CArchiveSelection pending;
    pending.m_bMultiple = true;
    pending.m_archives = {{WriteArchive(QStringLiteral("c.olm")), WorkBase()}};
    frame->OpenChosenArchives(pending);
    ASSERT_EQ(RootTexts().size(), 3);

    CFindMessageDlg dialog(Ops());
    QTreeWidget* mirror = dialog.MirrorTree();
    ASSERT_EQ(mirror->topLevelItemCount(), 2);
    // Pre-order: every mirror item copies the text, bold state and icon of its source.
    int copied = 0;
    for (QTreeWidgetItemIterator it(mirror); *it != nullptr; ++it, ++copied) {
        const TreeItem source = dialog.SourceOf(*it);
        ASSERT_NE(source, 0u);
        EXPECT_EQ((*it)->text(0), Tree()->ItemText(source));
        EXPECT_EQ((*it)->font(0).bold(), Tree()->IsBold(source));
        EXPECT_EQ((*it)->checkState(0), Qt::Unchecked);
        // SourceOf and MirrorOf are inverse maps between mirror items and tree items.
        EXPECT_EQ(dialog.MirrorOf(source), *it);
    }
    // The roots are the frame's; every other node is an engine's.
    EXPECT_EQ(copied, 2 + int(Ops().m_engines[0]->m_treeItems.size() + Ops().m_engines[1]->m_treeItems.size()));

    QTreeWidgetItem* local = MirrorChild(MirrorRoot(dialog, a), QStringLiteral("Local"));
    ASSERT_NE(local, nullptr);
    // Checking a node checks its whole subtree; the descendants are counted to show that the check
    // reached more than five of them.
    Check(local);
    int below = 0;
    std::function<void(QTreeWidgetItem*)> expectChecked = [&](QTreeWidgetItem* item) {
        for (int i = 0; i < item->childCount(); ++i, ++below) {
            EXPECT_EQ(item->child(i)->checkState(0), Qt::Checked) << qPrintable(item->child(i)->text(0));
            expectChecked(item->child(i));
        }
    };
    expectChecked(local);
    EXPECT_GT(below, 5);
    EXPECT_EQ(MirrorRoot(dialog, b)->checkState(0), Qt::Unchecked);
    // Unchecking clears the subtree again, down to a grandchild.
    Check(local, false);
    EXPECT_EQ(MirrorChild(local, QStringLiteral("Inbox/Projekte Übersicht"))->checkState(0), Qt::Unchecked);
}

TEST_F(FindDialogTest, OneFolderOfEachOfTwoArchivesFillsOneGridWithSummedSummary)
{
    const QString a = WriteArchive(QStringLiteral("a.olm"));
    const QString b = WriteArchive(QStringLiteral("b.olm"));
    OpenOne(a);
    OpenOne(b);
    CFindMessageDlg dialog(Ops());
    dialog.show();

    // With nothing checked, the search is refused before any criterion is looked at.
    dialog.OnFindNow();
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList({CFindMessageDlg::kNothingChecked}));
    for (const QString& path : {a, b}) {
        QTreeWidgetItem* inbox = MirrorChild(MirrorRoot(dialog, path), QStringLiteral("Local/Inbox"));
        ASSERT_NE(inbox, nullptr);
        Check(inbox);
        Check(inbox->child(0), false); // "Projekte Übersicht" stays out
    }
    CMessageBox::ClearShownTexts();
    dialog.OnFindNow();
    // Folders are checked but no criterion is given, so the second refusal shows.
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList({CFindMessageDlg::kNoCriteria}));

    // Messages 0 and 9 lie in each inbox; both are unread.
    CMessageBox::ClearShownTexts();
    Type(dialog, "m_subject", QStringLiteral("status report"));
    dialog.OnFindNow();
    EXPECT_EQ(CMessageBox::ShownTexts(),
              QStringList({QStringLiteral("Search finished, 4 message(s) found, 4 unread.")}));
    ASSERT_EQ(dialog.ResultGrid()->Model()->rowCount(), 4);
    QStringList paths;
    for (int line = 0; line < 4; ++line) {
        EXPECT_EQ(Cell(dialog, line, kCellOffset), QStringLiteral("Inbox"));
        EXPECT_FALSE(Cell(dialog, line, kCellMessageId).isEmpty()); // "Received"
        paths << Cell(dialog, line, kCellArchivePath);
    }
    // The hits keep archive order: the two from a, then the two from b.
    EXPECT_EQ(paths, QStringList({a, a, b, b}));
    // After a finished search, Find Now is enabled again and Stop is disabled.
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("m_findNow"))->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("m_stop"))->isEnabled());

    // "Message is flagged" alone is a criterion; it is collected, and no test reads it.
    CMessageBox::ClearShownTexts();
    // A new search empties the grid.
    dialog.OnNewSearch();
    EXPECT_EQ(dialog.ResultGrid()->Model()->rowCount(), 0);
    dialog.findChild<QCheckBox*>(QStringLiteral("m_flagged"))->setChecked(true);
    dialog.OnFindNow();
    // The flagged box is stored as an int, 1 when it is checked.
    EXPECT_EQ(dialog.Criteria().m_bFlagged, 1);
    EXPECT_EQ(CMessageBox::ShownTexts(),
              QStringList({QStringLiteral("Search finished, 4 message(s) found, 4 unread.")}));

    CMessageBox::ClearShownTexts();
    Type(dialog, "m_from", QStringLiteral("nobody"));
    dialog.OnFindNow();
    EXPECT_EQ(CMessageBox::ShownTexts(),
              QStringList({QStringLiteral("Search finished, no message(s) found for given criteria.")}));
    // One message found uses the singular wording.
    EXPECT_EQ(CFindMessageDlg::SummaryText(1, 0), QStringLiteral("Search finished, 1 message found, 0 unread."));
}

TEST_F(FindDialogTest, CloseIsRefusedWhileSearchingAndAllowedAfterStop)
{
    OpenOne(WriteArchive(QStringLiteral("a.olm")));
    CFindMessageDlg dialog(Ops());
    dialog.show();
    Check(dialog.MirrorTree()->topLevelItem(0));
    Type(dialog, "m_subject", QStringLiteral("report"));
    // At its first pump call, the engine's stop hook runs the action queued in g_atNextPump while
    // the search is still running.
    Ops().m_engines[0]->Hooks().stop = ActingPump(Ops());
    bool refused = false;
    // Inside the walk, the first close is refused with a message box and the dialog stays visible;
    // after OnStop, the second close goes through.
    g_atNextPump = [&] {
        dialog.close();
        refused = dialog.isVisible() && CMessageBox::ShownTexts() == QStringList({CFindMessageDlg::kCloseRefused});
        dialog.OnStop();
        dialog.close();
    };
    dialog.OnFindNow();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_LT(dialog.ResultGrid()->Model()->rowCount(), 12); // the walk stopped early
}

TEST_F(FindDialogTest, AStoppedSearchSaysItsCountIsPartialAndNoSummaryIsAWarning)
{
    OpenOne(WriteArchive(QStringLiteral("a.olm")));
    COlmEngine& engine = *Ops().m_engines[0];
    CFindMessageDlg dialog(Ops());
    dialog.show();
    Check(dialog.MirrorTree()->topLevelItem(0));
    Type(dialog, "m_from", QStringLiteral("ann")); // every mail of the archive

    int pumps = 0;
    // OnStop is called at the third pump, partway through the walk.
    engine.Hooks().stop = [&] {
        if (++pumps == 3)
            dialog.OnStop();
        return Ops().PumpAndCheckStop();
    };
    dialog.OnFindNow();
    const int stoppedAt = dialog.ResultGrid()->Model()->GetRowCount();
    EXPECT_LT(stoppedAt, 12);
    // The engine's found count equals the rows in the grid when the search stopped.
    EXPECT_EQ(engine.m_nFound, stoppedAt);
    const QString stopped = CFindMessageDlg::SummaryText(engine.m_nFound, engine.m_nUnread, true);
    EXPECT_TRUE(stopped.startsWith(QStringLiteral("Search stopped, "))) << qPrintable(stopped);
    EXPECT_TRUE(stopped.contains(QStringLiteral("The count is partial"))) << qPrintable(stopped);

    // The hook goes back to plain pumping, so the next search runs to its end.
    engine.Hooks().stop = [&] { return Ops().PumpAndCheckStop(); };
    dialog.OnFindNow();
    ASSERT_EQ(dialog.ResultGrid()->Model()->GetRowCount(), 12);
    // The shown texts were not cleared, so they hold the stopped summary first and the finished
    // one after it.
    EXPECT_EQ(CMessageBox::ShownTexts(),
              QStringList(
                  {stopped, QStringLiteral("Search finished, 12 message(s) found, %1 unread.").arg(engine.m_nUnread)}));
    // Both summaries use the information icon, the stopped one included.
    EXPECT_EQ(CMessageBox::ShownIcons(),
              QList<CMessageBox::Icon>({CMessageBox::Icon::Information, CMessageBox::Icon::Information}));

    // Each wording of a stopped search says so.
    for (const auto& [found, text] : {std::pair{0, "Search stopped, no message(s) found so far."},
                                      std::pair{1, "Search stopped, 1 message found so far, 0 unread."},
                                      std::pair{7, "Search stopped, 7 message(s) found so far, 0 unread."}})
        EXPECT_EQ(CFindMessageDlg::SummaryText(found, 0, true),
                  QString::fromLatin1(text) +
                      QStringLiteral(" The count is partial: not every checked folder was searched to its end."));
}

TEST_F(FindDialogTest, TwoDoubleClickedHitsOpenTwoWindowsWithTheirOwnMessages)
{
    OpenOne(WriteArchive(QStringLiteral("a.olm")));
    // The main preview's key is kept, so the test can show later that the hits were opened
    // elsewhere.
    const QString mainKey = g_pPreviewView->GetItemKey();
    CFindMessageDlg dialog(Ops());
    dialog.show();
    Check(dialog.MirrorTree()->topLevelItem(0));
    Type(dialog, "m_from", QStringLiteral("ann"));
    dialog.OnFindNow();
    ASSERT_EQ(dialog.ResultGrid()->Model()->rowCount(), 12);

    // A double-click on the header opens nothing.
    ASSERT_TRUE(dialog.ResultGrid()->SetCurSel(0));
    QHeaderView* header = dialog.ResultGrid()->horizontalHeader();
    // A double-click 5 pixels into header section 4 lands on the header, not on a row.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(4) + 5, 5));
    EXPECT_TRUE(dialog.FoundWindows().isEmpty());

    QList<CFoundMessageWnd*> windows;
    for (int line : {0, 5}) {
        ASSERT_TRUE(dialog.ResultGrid()->SetCurSel(line));
        const QPoint point = dialog.ResultGrid()->visualRect(dialog.ResultGrid()->currentIndex()).center();
        // The click makes the row under the pointer current; the double-click then opens one
        // window for it.
        QTest::mouseClick(dialog.ResultGrid()->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(dialog.ResultGrid()->viewport(), Qt::LeftButton, {}, point);
        ASSERT_EQ(dialog.FoundWindows().size(), windows.size() + 1);
        windows = dialog.FoundWindows();
        CFoundMessageWnd* window = windows.last();
        EXPECT_EQ(window->windowTitle(), Cell(dialog, line, kCellSubject));
        // Each window shows the message whose id is in its row's message id cell.
        EXPECT_EQ(window->View()->GetItemKey(), Cell(dialog, line, kCellMessageId));
        EXPECT_EQ(window->m_strArchivePath, Ops().m_engines[0]->m_strArchivePath);
    }
    EXPECT_NE(windows[0]->View()->GetItemKey(), windows[1]->View()->GetItemKey());
    // The main preview keeps its message and the engine keeps its preview target, so the windows
    // were filled without redirecting the main view.
    EXPECT_EQ(g_pPreviewView->GetItemKey(), mainKey);
    EXPECT_EQ(Ops().m_bPreviewRedirected, 0);
    EXPECT_EQ(Ops().m_engines[0]->Hooks().preview, static_cast<CPreviewTarget*>(g_pPreviewView));

    // Escape and Enter keep a window; its close box closes it and drops its view.
    QTest::keyClick(windows[0], Qt::Key_Escape);
    QTest::keyClick(windows[0], Qt::Key_Return);
    EXPECT_TRUE(windows[0]->isVisible());
    windows[0]->close();
    // Closing a window drops its view, leaving View null.
    EXPECT_EQ(windows[0]->View(), nullptr);
    dialog.close();
    // Closing the dialog leaves it with no found windows.
    EXPECT_TRUE(dialog.FoundWindows().isEmpty());
}

TEST_F(FindDialogTest, SenderReportListsEveryKeyLargestFirstAndChartsTen)
{
    // Twelve senders; counts 1, 3, 2, 3, 1, ... with ties in first-seen order.
    const QList<int> counts = {1, 3, 2, 3, 1, 4, 2, 5, 1, 6, 2, 1};
    QList<OlmZipItem> items;
    int minute = 0;
    // Six rounds; in each round, every sender whose count is above the round number gets one mail.
    // So sender i gets counts[i] mails, 31 in all, at minutes 0 to 30 in round order.
    for (int round = 0; round < 6; ++round) {
        for (int sender = 0; sender < counts.size(); ++sender) {
            if (round >= counts[sender])
                continue;
            // The file name carries the minute, zero-padded to five digits, and the sender name a
            // two-digit number.
            const QString name = QStringLiteral("%1/message_%2.xml").arg(kInbox).arg(minute, 5, 10, QLatin1Char('0'));
            items.append({name, OlmItemXml::MailXml(MailFrom(
                                    QStringLiteral("Sender%1").arg(sender, 2, 10, QLatin1Char('0')), minute++))});
        }
    }
    OpenOne(WriteArchive(QStringLiteral("senders.olm"), items));

    // Report mode, chart title, then two column texts.
    CFindMessageDlg dialog(Ops(), {ReportModeFlowBySender, QStringLiteral("Mail flow density by senders"),
                                   QStringLiteral("Sender"), QStringLiteral("Count")});
    dialog.show();
    CAnalysePage* page = dialog.AnalysePage();
    ASSERT_NE(page, nullptr);
    // In a report mode the search grid and the criteria fields are hidden.
    EXPECT_FALSE(dialog.ResultGrid()->isVisible());
    EXPECT_FALSE(dialog.findChild<QLineEdit*>(QStringLiteral("m_from"))->isVisible());

    page->OnAnalyse();
    // With nothing checked, the analysis is refused and the button keeps its start text.
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList({CFindMessageDlg::kNothingCheckedForAnalysis}));
    EXPECT_EQ(page->AnalyseButton()->text(), CAnalysePage::kAnalyseText);

    CMessageBox::ClearShownTexts();
    Check(dialog.MirrorTree()->topLevelItem(0));
    page->OnAnalyse();
    // The summary counts all 31 mails, none of them unread.
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList({CFindMessageDlg::SummaryText(int(minute), 0)}));
    // Largest first, with ties in first-seen order: sender 9 with 6, 7 with 5, 5 with 4, then 1
    // and 3 with 3, then 2, 6 and 10 with 2, then 0, 4, 8 and 11 with 1.
    const QList<int> expectedOrder = {9, 7, 5, 1, 3, 2, 6, 10, 0, 4, 8, 11};
    CItemGridModel* grid = page->Grid()->Model();
    ASSERT_EQ(grid->rowCount(), 12);
    for (int line = 0; line < 12; ++line) {
        const int sender = expectedOrder[line];
        // Each key starts with the lowercased sender name; column 1 holds that sender's count.
        EXPECT_TRUE(grid->RowAt(line)->GetItem(0)->Text().startsWith(
            QStringLiteral("sender%1").arg(sender, 2, 10, QLatin1Char('0'))))
            << line;
        EXPECT_EQ(grid->RowAt(line)->GetItem(1)->Text(), QString::number(counts[sender]));
    }
    QChart* chart = page->Chart();
    EXPECT_EQ(chart->title(), QStringLiteral("Mail flow density by senders"));
    ASSERT_EQ(chart->series().size(), 1);
    const auto* series = qobject_cast<QBarSeries*>(chart->series().first());
    ASSERT_NE(series, nullptr);
    // There are twelve keys but only ten bar sets; the first set is the top key with its count of
    // 6.
    ASSERT_EQ(series->count(), 10);
    EXPECT_EQ(series->barSets().first()->label(), grid->RowAt(0)->GetItem(0)->Text());
    EXPECT_EQ(series->barSets().first()->at(0), 6.0);
    EXPECT_EQ(chart->axes(Qt::Vertical).first()->titleText(), QStringLiteral("Counts"));
}

TEST_F(FindDialogTest, AHugeSenderIsChartedWithABoundedLabel)
{
    // A sender name of one million characters.
    const QString huge(1024 * 1024, QLatin1Char('x'));
    OpenOne(WriteArchive(QStringLiteral("huge.olm"),
                         {{kInbox + QStringLiteral("/message_00000.xml"), OlmItemXml::MailXml(MailFrom(huge, 0))}}));
    CFindMessageDlg dialog(Ops(), {ReportModeFlowBySender, QStringLiteral("Mail flow density by senders"),
                                   QStringLiteral("Sender"), QStringLiteral("Count")});
    dialog.show();
    Check(dialog.MirrorTree()->topLevelItem(0));
    dialog.AnalysePage()->OnAnalyse();

    const CGridRow* row = dialog.AnalysePage()->Grid()->Model()->RowAt(0);
    ASSERT_NE(row, nullptr);
    const QString key = row->GetItem(0)->Text();
    // The grid keeps the whole key, which is longer than the name alone, while the chart's bar
    // label is the key as ShownText cuts it.
    EXPECT_GT(key.size(), huge.size()) << "the grid keeps the whole key";
    const auto* series = qobject_cast<QBarSeries*>(dialog.AnalysePage()->Chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 1);
    EXPECT_EQ(series->barSets().first()->label(), ShownText(key));
}

TEST_F(FindDialogTest, EachReportModeCountsWhatTheFixtureBuilderWrote)
{
    OpenOne(WriteArchive(QStringLiteral("a.olm")));
    // The builder's default message count.
    const int mails = OlmFixtureOptions{}.messages;
    struct Expected
    {
        int mode;
        QString key;
        int count;
    };
    const Expected cases[] = {
        {ReportModeItemTypes, QStringLiteral("IPM.NOTE"), mails},
        // The local address book holds every contact, the account's the first two.
        {ReportModeItemTypes, QStringLiteral("IPM.CONTACT"), int(OlmFixtureBuilder::Contacts().size()) + 2},
        {ReportModeItemTypes, QStringLiteral("IPM.APPOINTMENT"), int(OlmFixtureBuilder::Events().size())},
        {ReportModeItemTypes, QStringLiteral("IPM.TASK"), int(OlmFixtureBuilder::Tasks().size())},
        {ReportModeItemTypes, QStringLiteral("IPM.STICKYNOTES"), int(OlmFixtureBuilder::Notes().size())},
        // One mail a minute from 23:48 UTC: all on one day.
        {ReportModeFlowByDate, QStringLiteral("2011-06-21"), mails},
        {ReportModeFlowBySender, QStringLiteral("ann lee<ann@example.com>"), mails},
        {ReportModeInteraction, QStringLiteral("ann lee<ann@example.com> -> jürgen müller<juergen@example.de>"), mails},
    };
    for (const Expected& expected : cases) {
        CFindMessageDlg dialog(Ops(), {expected.mode, QStringLiteral("t"), QStringLiteral("k"), QStringLiteral("n")});
        Check(dialog.MirrorTree()->topLevelItem(0));
        dialog.AnalysePage()->OnAnalyse();
        const CFindCriteria& criteria = dialog.Criteria();
        // Looks the key up among the counted names; when it is missing, the assertion prints every
        // name.
        const qsizetype at = criteria.m_statNames.indexOf(expected.key);
        ASSERT_GE(at, 0) << expected.mode << " " << qPrintable(expected.key) << " in "
                         << qPrintable(criteria.m_statNames.join(QLatin1Char('|')));
        EXPECT_EQ(criteria.m_statCounts.at(at), expected.count) << qPrintable(expected.key);
    }
}

// The date, sender and interaction reports count mail, as their titles say; every summary counts
// the unread mail; the progress bar and its wait text are there while the analysis runs only.
TEST_F(FindDialogTest, ReportsCountMailByItsKeysSayWhatIsUnreadAndShowProgressWhileRunning)
{
    OpenOne(WriteArchive(QStringLiteral("a.olm")));
    const int mails = OlmFixtureOptions{}.messages;
    const int unread = (mails + 2) / 3; // every third message from the first
    // Every non-mail item the item type report also counts: the contacts in the local book plus
    // the two in the account's book, and the events, tasks and notes.
    const int others = int(OlmFixtureBuilder::Contacts().size()) + 2 + int(OlmFixtureBuilder::Events().size()) +
                       int(OlmFixtureBuilder::Tasks().size()) + int(OlmFixtureBuilder::Notes().size());
    const QList<QPair<int, int>> cases = {{ReportModeItemTypes, mails + others},
                                          {ReportModeFlowByDate, mails},
                                          {ReportModeFlowBySender, mails},
                                          {ReportModeInteraction, mails}};
    for (const auto& [mode, found] : cases) {
        SCOPED_TRACE(mode);
        CMessageBox::ClearShownTexts();
        CFindMessageDlg dialog(Ops(), {mode, QStringLiteral("t"), QStringLiteral("k"), QStringLiteral("n")});
        dialog.show();
        CAnalysePage* page = dialog.AnalysePage();
        EXPECT_FALSE(page->ProgressBar()->isVisible());
        EXPECT_FALSE(page->WaitText()->isVisible());
        Check(dialog.MirrorTree()->topLevelItem(0));
        bool shownWhileRunning = false;
        // At the first pump the analysis is running, so the progress bar and the wait text are
        // read at that moment.
        Ops().m_engines.front()->Hooks().stop = ActingPump(Ops());
        g_atNextPump = [&] { shownWhileRunning = page->ProgressBar()->isVisible() && page->WaitText()->isVisible(); };
        page->OnAnalyse();
        EXPECT_TRUE(shownWhileRunning);
        // Only the item type mode counts the other items; the unread count is the same in every
        // mode.
        EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{CFindMessageDlg::SummaryText(found, unread)});
        const CFindCriteria& criteria = dialog.Criteria();
        int counted = 0;
        for (int count : criteria.m_statCounts)
            counted += count;
        EXPECT_EQ(counted, found) << "one key for each item counted";
        EXPECT_FALSE(criteria.m_statNames.contains(QString())) << "no blank key";
        EXPECT_FALSE(page->ProgressBar()->isVisible());
        // After the run, the bar is hidden and reset to 0.
        EXPECT_EQ(page->ProgressBar()->value(), 0);
        EXPECT_FALSE(page->WaitText()->isVisible());
    }
}

TEST_F(FindDialogTest, FindOffersPendingArchivesOpensTheChosenOneAndThenSearchesIt)
{
    const QString a = WriteArchive(QStringLiteral("a.olm"));
    const QString b = WriteArchive(QStringLiteral("b.olm"));
    CArchiveSelection pending;
    pending.m_bMultiple = true;
    // Both archives are only pending, and WorkBase must exist before they are offered.
    pending.m_archives = {{a, WorkBase()}, {b, WorkBase()}};
    QDir().mkpath(WorkBase());
    frame->OpenChosenArchives(pending);
    // The root of a before it is opened; the test later checks that opening forgot it.
    const TreeItem oldRoot = RootOf(a);

    QStringList listed;
    int mirrored = -1;
    // The watch is armed before the command, because the chooser is modal and the command does not
    // return while it is open.
    WhenModal<CUnparsedFilesDlg>(frame.get(), [&](CUnparsedFilesDlg* chooser) {
        for (int i = 0; i < chooser->List()->topLevelItemCount(); ++i)
            listed << chooser->List()->topLevelItem(i)->text(0);
        chooser->OnOK(); // nothing checked: the dialog stays
        EXPECT_EQ(CMessageBox::ShownTexts(), QStringList({CUnparsedFilesDlg::kSelectText}));
        // Row 1 is a, because the list shows the last added first.
        chooser->List()->topLevelItem(1)->setCheckState(0, Qt::Checked);
        // The Find watch is armed inside the chooser's handler, so it only starts watching after
        // the chooser's second OK.
        WhenModal<CFindMessageDlg>(frame.get(), [&](CFindMessageDlg* find) {
            mirrored = find->MirrorTree()->topLevelItemCount();
            find->close();
        });
        chooser->OnOK();
    });
    // The test expects this command to show the chooser, open the chosen archive, and then show
    // Find over it.
    ASSERT_TRUE(frame->OnCommand(32879));
    EXPECT_EQ(listed, QStringList({b, a})); // the last added first
    // Only the newly opened archive is mirrored.
    EXPECT_EQ(mirrored, 1);
    ASSERT_EQ(Ops().m_engines.size(), 1u);
    EXPECT_EQ(Ops().m_engines[0]->m_strArchivePath, a);
    // The replaced root is forgotten; the other pending archive is still offered.
    EXPECT_FALSE(Ops().m_unparsedRoots.contains(oldRoot));
    EXPECT_EQ(Ops().m_unparsedRoots.size(), 1);

    // Cancelled, the Find dialog opens over the archives already open; a report sets its texts.
    CReportRequest texts;
    int mode = -1;
    WhenModal<CUnparsedFilesDlg>(frame.get(), [&](CUnparsedFilesDlg* chooser) {
        WhenModal<CFindMessageDlg>(frame.get(), [&](CFindMessageDlg* find) {
            mode = find->ReportMode();
            texts = find->Report();
            find->close();
        });
        // Rejecting the chooser still leads to the Find dialog.
        chooser->reject();
    });
    ASSERT_TRUE(frame->OnCommand(5001));
    // The dialog comes up in the date report with its texts, while the frame's report mode is back
    // to 0 and the app keeps the column text.
    EXPECT_EQ(mode, ReportModeFlowByDate);
    EXPECT_EQ(texts.title, QStringLiteral("Mail flow density by date"));
    EXPECT_EQ(texts.column1, QStringLiteral("Date"));
    EXPECT_EQ(frame->m_nReportMode, 0);
    EXPECT_EQ(CViewerApp::Instance()->m_strReportColumn1, QStringLiteral("Date"));

    // While busy, Find refuses.
    CMessageBox::ClearShownTexts();
    // Setting g_bBusy around the command makes Find refuse with the wait message.
    g_bBusy = 1;
    frame->OnCommand(32879);
    g_bBusy = 0;
    EXPECT_EQ(CMessageBox::ShownTexts(),
              QStringList({QStringLiteral("Please wait while current process finishes...")}));
}

TEST_F(FindDialogTest, FindOverAnEmptyTreeShowsNothingAndCtrlFOpensIt)
{
    // A modal dialog would be open while the command runs: the watch closes it and tells.
    bool opened = false;
    {
        // The watch lives only as long as this scope, so it cannot act on a modal shown later.
        QObject watching;
        WhenModal<QDialog>(&watching, [&](QDialog* modal) {
            opened = true;
            modal->close();
        });
        // With no archive open, the command shows no modal dialog at all.
        ASSERT_TRUE(frame->OnCommand(32879));
    }
    EXPECT_FALSE(opened);

    // With an archive open, Ctrl+F opens the dialog.
    OpenOne(WriteArchive(QStringLiteral("a.olm")));
    WhenModal<CFindMessageDlg>(frame.get(), [&](CFindMessageDlg* find) {
        opened = find->ReportMode() == ReportModeSearch;
        find->close();
    });
    // The frame must be the active window before the Ctrl+F key reaches it.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get(), TestWait::kHangMs));
    QTest::keyClick(frame->windowHandle(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(opened);
}

} // namespace
