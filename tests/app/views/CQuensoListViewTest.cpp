/*
 * Tests that drive CQuensoListView from a real archive through to what it sends its owner. Each
 * ListViewTest writes a small zip in the OLM layout with three inbox mails, four contacts and two
 * calendar events, then opens and scans it with a COlmEngine into a memory folder tree. It lists a
 * folder into the view in the main window's order: clear, SetFolder, SetListing(1),
 * ListFolderItems, SetListing(0), UpdateCount. FrameStandIn records each preview, header, planner
 * switch, property request and stop the view sends, and the tests match those records against the
 * entry offsets the zip writer reports. The tests without the fixture cover the planner's period
 * names, the HTML report, contact cards, batched rows and the title tip on their own.
 */
#include "CQuensoListView.h"
#include "CBusyAnimation.h"
#include "CCalendarEventRecord.h"
#include "CContactCardDelegate.h"
#include "CContactCardView.h"
#include "CContactRecord.h"
#include "CFilterHeader.h"
#include "CIconStatic.h"
#include "CItemFilterProxy.h"
#include "CItemReportCtrl.h"
#include "CListReportWriter.h"
#include "CListViewFrameLink.h"
#include "CMemoryFolderTree.h"
#include "CMessageBox.h"
#include "CMirelBCGPVisualManager2007.h"
#include "COlmEngine.h"
#include "CPlannerCtrl.h"
#include "CShell.h"
#include "CTitleTip.h"
#include "CWindowMessageEvent.h"
#include "ItemGridRow.h"
#include "OlmItemXml.h"
#include "OlmZipWriter.h"
#include "PreviewItemRecord.h"
#include "ShownText.h"
#include "TestWait.h"
#include "WindowMessages.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// kInbox is the zip entry prefix the mails are written under. The three paths below are the folder
// paths the engine looks folders up by, and each caption starts with one of them.
const QString kInbox = QStringLiteral("Local/com.microsoft.__Messages/Inbox/");
const QString kInboxPath = QStringLiteral("local\\inbox\\");
const QString kAddressBookPath = QStringLiteral("local\\address book\\");
const QString kCalendarPath = QStringLiteral("local\\calendar\\");

// The main window as far as the list talks to it: the preview requests, headers and stops
// it receives.
class FrameStandIn : public QWidget, public CListViewFrameLink
{
public:
    // One WM_PREVIEW_ITEM as received: its wParam as the item type, and a copy of the record its
    // lParam points to.
    struct Request
    {
        int itemType = 0;
        PreviewItemRecord record;
    };
    // Previews in the order they arrived; the tests count them to tell when a row change did or
    // did not send one.
    QList<Request> previews;
    // Each header is joined with '|' as sender|subject|type|date, so one string comparison checks
    // all four and section 3 gives the date.
    QStringList headers;
    // Counts WM_STOP_PROCESS messages.
    int stops = 0;
    // Stays -1 until SetShowPlanner is called, so 0 shows that the owner was told the planner is
    // hidden.
    int plannerShown = -1;
    // When set, each preview message throws after it has been recorded, so the failing-preview
    // test can still count it.
    bool throwOnPreview = false;

    void ShowPreviewHeader(const QString& sender, const QString& subject, int itemType, const QString& date,
                           const QString& key2) override
    {
        headers.append(sender + QLatin1Char('|') + subject + QLatin1Char('|') + QString::number(itemType) +
                       QLatin1Char('|') + date);
        // key2 is kept apart from the joined header: for events it carries the UUID, and for
        // contacts the display name.
        keys2.append(key2);
    }
    QStringList keys2;
    void SetShowPlanner(unsigned char show) override { plannerShown = show; }
    void ShowPreviewPane() override { ++previewPaneShown; }
    void ShowItemProperties(const PreviewItemRecord& record, const QString& title, const QString& key,
                            const QString& key2) override
    {
        // The three texts are joined with '|' and kept next to the record, so one comparison
        // checks title, date cell and message id.
        propertyRequests.append({record, title + QLatin1Char('|') + key + QLatin1Char('|') + key2});
    }
    int previewPaneShown = 0;
    QList<QPair<PreviewItemRecord, QString>> propertyRequests;

protected:
    // Only CWindowMessageEvent messages are taken here; every other event goes on to QWidget
    // unchanged.
    bool event(QEvent* event) override
    {
        if (event->type() != CWindowMessageEvent::EventType())
            return QWidget::event(event);
        auto* message = static_cast<CWindowMessageEvent*>(event);
        if (message->Message() == WM_PREVIEW_ITEM) {
            // The record is copied out of the message, so the tests can still read it after the
            // message has been handled.
            previews.append({int(message->WParam()), *reinterpret_cast<const PreviewItemRecord*>(message->LParam())});
            // The throw comes after the append, so the request is counted even though the message
            // fails.
            if (throwOnPreview)
                throw std::runtime_error("preview failed");
        } else if (message->Message() == WM_STOP_PROCESS) {
            ++stops;
        }
        // Each window message that returns normally is marked handled with result 1, whatever its
        // number.
        message->SetResult(1);
        return true;
    }
};

OlmItemXml::Mail Mail(const QString& name, const QString& subject, bool read, int priority, const QString& received)
{
    OlmItemXml::Mail mail;
    mail.from = {{name, name.section(QLatin1Char(' '), 0, 0).toLower() + QStringLiteral("@example.com")}};
    mail.to = {{QStringLiteral("Bob Baker"), QStringLiteral("bob@example.com")}};
    mail.subject = subject;
    mail.received = received;
    mail.sent = received;
    mail.body = QStringLiteral("Hello");
    mail.isRead = read;
    mail.priority = priority;
    return mail;
}

// Builds a contact with the display name "first last" and one address made from the first name.
// All contacts share one modDate, which the card preview's header shows as its date.
OlmItemXml::Contact Contact(const QString& first, const QString& last)
{
    OlmItemXml::Contact contact;
    contact.firstName = first;
    contact.lastName = last;
    contact.displayName = first + QLatin1Char(' ') + last;
    contact.emails = {{QString(), first.toLower() + QStringLiteral("@example.com"), 0, true}};
    contact.modDate = QStringLiteral("2011-06-21T23:48:10");
    return contact;
}

// A small archive in the real layout, opened by a real engine, listed into the view.
class ListViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The archive, the engine's work folder and the reports all live in m_dir, so setup cannot
        // go on without it.
        ASSERT_TRUE(m_dir.isValid());
        QList<OlmZipItem> items;
        // The read flag and priority of each mail choose its icon, importance image and shading,
        // checked in the first test. The tab in the second subject is for the header test, and the
        // markup in the third subject is for the report escaping test.
        const QList<OlmItemXml::Mail> mails = {
            Mail(QStringLiteral("Alice Archer"), QStringLiteral("Quarterly report"), true, 2,
                 QStringLiteral("2011-07-08T08:00:00")),
            Mail(QStringLiteral("Carol Clark"), QStringLiteral("Lunch?\ttomorrow"), false, 3,
                 QStringLiteral("2011-07-09T09:30:00")),
            Mail(QStringLiteral("Dave Dunn"), QStringLiteral("<script>alert(1)</script> & more"), true, 4,
                 QStringLiteral("2011-07-10T10:45:00")),
        };
        for (int i = 0; i < mails.size(); ++i) {
            // Entry names are padded to five digits (message_00000.xml, message_00001.xml,
            // message_00002.xml). m_mailEntries keeps them in list order so a test can look up
            // each mail's offset.
            const QString name = kInbox + QStringLiteral("message_%1.xml").arg(i, 5, 10, QLatin1Char('0'));
            items.append({name, OlmItemXml::MailXml(mails.at(i))});
            m_mailEntries.append(name);
        }
        items.append({QStringLiteral("Local/Address Book/Contacts.xml"),
                      OlmItemXml::ContactsXml({Contact(QStringLiteral("Ann"), QStringLiteral("Lee")),
                                               Contact(QStringLiteral("Ben"), QStringLiteral("Ode")),
                                               Contact(QStringLiteral("Cleo"), QStringLiteral("Park")),
                                               Contact(QStringLiteral("Dan"), QStringLiteral("Ruiz"))})});
        // The review event has a fixed UUID, which the preview header must carry back as key2. The
        // holiday ends far in the future, and the planner test checks that such an event stays on
        // its first day.
        OlmItemXml::Event review;
        review.summary = QStringLiteral("Design review");
        review.start = QStringLiteral("2011-06-22T09:00:00");
        review.end = QStringLiteral("2011-06-22T10:00:00");
        review.modDate = QStringLiteral("2011-06-21T23:48:10");
        review.uuid = QStringLiteral("040000008200E00074C5B7101A82E00800000000");
        OlmItemXml::Event holiday;
        holiday.summary = QStringLiteral("Holiday");
        holiday.start = QStringLiteral("2011-07-01T10:00:00");
        holiday.end = QStringLiteral("4500-12-31T23:59:00");
        holiday.modDate = QStringLiteral("2011-06-01T12:00:00");
        items.append({QStringLiteral("Local/Calendar/Calendar.xml"), OlmItemXml::CalendarXml({review, holiday})});

        const QString path = m_dir.filePath(QStringLiteral("archive.olm"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Build also fills m_layout with each entry's local header offset, which OffsetOf looks up
        // to check preview records.
        file.write(OlmZipWriter::Build(OlmZipOptions{}, items, &m_layout));
        file.close();

        // The engine works inside the temporary folder, so its files go away with the test.
        m_engine = std::make_unique<COlmEngine>(m_dir.filePath(QStringLiteral("work/")));
        // The root tree item is handed to the engine before the archive is opened and scanned into
        // m_tree.
        m_engine->m_hRootItem = m_tree.InsertItem(QStringLiteral("archive.olm"), 0, 9);
        ASSERT_TRUE(m_engine->OpenArchive(path));
        ASSERT_TRUE(m_engine->ScanArchive(&m_tree, true));

        // The frame target is set before any listing, so every message the view sends lands in
        // m_frame.
        m_view.SetFrameTarget(&m_frame);
        m_view.resize(900, 400);
        m_engine->m_pListView = &m_view;
    }

    // Members are destroyed in reverse order, so m_view goes before m_engine. The engine's pointer
    // to the view is cleared first so that it never points at a destroyed view.
    void TearDown() override { m_engine->m_pListView = nullptr; }

    // Lists the folder as the main window does, and returns the count UpdateCount gives.
    int List(const QString& folderPath, int kind = 10)
    {
        m_view.ClearListing();
        // Only kind 1 passes 1 as the third argument. The calendar tests list with kind 1, the
        // address book with 13, and everything else uses the default 10.
        m_view.SetFolder(folderPath, QIcon(), kind == 1 ? 1 : 0, kind, false);
        m_view.SetListing(1);
        m_engine->ListFolderItems(m_engine->TreeItemOfFolderPath(folderPath), m_view.Grid(), false, nullptr);
        m_view.SetListing(0);
        // The returned number is UpdateCount's own. For the address book it is 0, while the
        // caption still counts the cards.
        return m_view.UpdateCount(QIcon());
    }

    qint64 OffsetOf(const QString& entryName) const
    {
        // A name that matches no entry gives -1, which no real offset equals, so an expectation
        // that uses it fails instead of passing by chance.
        for (const OlmFixtureEntry& entry : m_layout.entries) {
            if (entry.name == entryName)
                return entry.localHeaderOffset;
        }
        return -1;
    }

    QVariant Data(int line, int column, int role) const
    {
        // Reads through the model the grid control shows, so line numbers are the rows as
        // displayed, after any filtering.
        const QAbstractItemModel* model = m_view.GridCtrl()->model();
        return model->data(model->index(line, column), role);
    }

    void SelectLine(int line)
    {
        CItemReportCtrl* grid = m_view.GridCtrl();
        // Moving the current index is what fires the view's row change, and so the preview, as a
        // user's click would.
        grid->setCurrentIndex(grid->model()->index(line, kCellFrom));
    }

    // m_dir is declared first so it is destroyed last, after the engine that works in it.
    QTemporaryDir m_dir;
    OlmZipLayout m_layout;
    QStringList m_mailEntries;
    CMemoryFolderTree m_tree;
    std::unique_ptr<COlmEngine> m_engine;
    FrameStandIn m_frame;
    CQuensoListView m_view;
};

TEST_F(ListViewTest, MailRowsShowTheirCellsImagesAndShading)
{
    // All three inbox mails are listed, and the caption ends with their count in the form " ( 3
    // )".
    ASSERT_EQ(List(kInboxPath), 3);
    EXPECT_EQ(m_view.Caption()->Text(), kInboxPath + QStringLiteral(" ( 3 )"));
    EXPECT_TRUE(m_view.CommandAction(CQuensoListView::kSaveListAsHtml)->isEnabled());

    struct Case
    {
        QString from;
        int importance; // image, -1 none
        int icon;
        bool shaded;
    };
    // Traced from the mails built in SetUp. Priority 2 gives importance image 2, priority 3 gives
    // no image, and priority 4 gives image 3. The unread mail (Carol) gets icon 0 and a grey
    // subject background; the two read mails get icon 1 and no shading.
    const Case cases[] = {
        {QStringLiteral("Alice Archer<alice@example.com>"), 2, 1, false},
        {QStringLiteral("Carol Clark<carol@example.com>"), -1, 0, true},
        {QStringLiteral("Dave Dunn<dave@example.com>"), 3, 1, false},
    };
    for (int line = 0; line < 3; ++line) {
        SCOPED_TRACE(line);
        const Case& expected = cases[line];
        EXPECT_EQ(Data(line, kCellFrom, Qt::DisplayRole).toString(), expected.from);
        EXPECT_EQ(Data(line, kCellImportance, Qt::DecorationRole).isValid(), expected.importance >= 0);
        const CGridRow* row = m_view.GridCtrl()->RowAtLine(line);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetItem(kCellImportance)->Image(),
                  expected.importance == -1 ? CGridCell::kNoImage : expected.importance);
        EXPECT_EQ(row->GetItem(kCellIcon)->Image(), expected.icon);
        EXPECT_FALSE(Data(line, kCellIcon, Qt::DecorationRole).value<QIcon>().isNull());
        const QVariant background = Data(line, kCellSubject, Qt::BackgroundRole);
        EXPECT_EQ(background.isValid(), expected.shaded);
        if (expected.shaded) {
            EXPECT_EQ(background.value<QColor>(), QColor(245, 245, 245));
        }
        // Shading applies to the subject cell but never to the importance image cell.
        EXPECT_FALSE(Data(line, kCellImportance, Qt::BackgroundRole).isValid());
        // Hidden cells show nothing and their columns are hidden.
        EXPECT_FALSE(Data(line, kCellOffset, Qt::DisplayRole).isValid());
    }
    // Of the 12 columns, only 0 to 4 and 7 are visible.
    for (int column = 0; column < 12; ++column) {
        const bool shown = column <= 4 || column == 7;
        EXPECT_EQ(m_view.GridCtrl()->isColumnHidden(column), !shown) << column;
    }
    // Image columns show their header image in place of the caption.
    const QAbstractItemModel* model = m_view.GridCtrl()->model();
    // The attachment column has no caption text, only a header image; text columns such as From
    // keep their caption.
    EXPECT_FALSE(model->headerData(kCellAttachment, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_TRUE(model->headerData(kCellAttachment, Qt::Horizontal, Qt::DecorationRole).isValid());
    EXPECT_EQ(model->headerData(kCellFrom, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("From"));
}

TEST_F(ListViewTest, ARowChangeSendsThePreviewOfItsItemOnce)
{
    List(kInboxPath);
    SelectLine(1);
    ASSERT_EQ(m_frame.previews.size(), 1);
    const FrameStandIn::Request& request = m_frame.previews.first();
    EXPECT_EQ(request.itemType, 0);
    EXPECT_EQ(qint64(request.record.m_offset), OffsetOf(m_mailEntries.at(1)));
    EXPECT_EQ(request.record.m_spare, 0u);
    // The offset and folder key in the record are enough for the engine to find the item again.
    const auto location = m_engine->ItemLocationOfValues(request.record.m_offset, request.record.m_folderKey);
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(location->m_offset, OffsetOf(m_mailEntries.at(1)));
    // The tab in the subject reaches the header as a blank.
    ASSERT_EQ(m_frame.headers.size(), 1);
    EXPECT_TRUE(m_frame.headers.first().startsWith(QStringLiteral("Carol Clark<carol@example.com>|Lunch? tomorrow|0|")))
        << m_frame.headers.first().toStdString();

    // A second row change on the same row sends nothing more.
    m_view.OnRowChanged();
    EXPECT_EQ(m_frame.previews.size(), 1) << "the same row again";

    // A new listing frees the rows: its first row is previewed even where the new row
    // takes the place of the one previewed last.
    for (int relisting = 0; relisting < 3; ++relisting) {
        const qsizetype before = m_frame.previews.size();
        // Each pass empties the grid and lists the same folder again. The first row then has the
        // same place and offset as the row previewed before, and it must still send a new preview.
        m_view.Grid()->RemoveAllRows();
        m_engine->ListFolderItems(m_engine->TreeItemOfFolderPath(kInboxPath), m_view.Grid(), false, nullptr);
        m_view.UpdateCount(QIcon());
        m_view.GridCtrl()->SelectFirstRow();
        ASSERT_EQ(m_frame.previews.size(), before + 1) << relisting;
        EXPECT_EQ(qint64(m_frame.previews.last().record.m_offset), OffsetOf(m_mailEntries.at(0)));
    }
}

TEST_F(ListViewTest, AFailingPreviewIsDroppedAndTheGridKeepsWorking)
{
    List(kInboxPath);
    // The first preview throws inside the owner. The view must swallow it, and the next selection
    // still reaches the owner, which brings the total to two.
    m_frame.throwOnPreview = true;
    EXPECT_NO_THROW(SelectLine(0));
    m_frame.throwOnPreview = false;
    SelectLine(2);
    EXPECT_EQ(m_frame.previews.size(), 2);
}

TEST_F(ListViewTest, TheFilterBarNarrowsTheRowsAndThePreviewFollowsTheFilteredRow)
{
    List(kInboxPath);
    CFilterHeader* header = m_view.GridCtrl()->FilterHeader();
    ASSERT_TRUE(header->IsFilterBarEnabled());
    ASSERT_NE(header->FilterEdit(kCellFrom), nullptr);
    EXPECT_EQ(header->FilterEdit(kCellFrom)->placeholderText(), QStringLiteral("<FILTER>"));
    // Image columns such as importance get no filter edit.
    EXPECT_EQ(header->FilterEdit(kCellImportance), nullptr);

    // Each text applies once the typing pauses.
    const auto rowsShown = [this](int rows) {
        // The filter text applies only after typing pauses, so the tests poll the row count
        // instead of reading it at once.
        return TestWait::Until([this, rows] { return m_view.GridCtrl()->model()->rowCount() == rows; });
    };
    // The match ignores case: "DAVE" keeps only Dave Dunn's mail, and the caption becomes " ( 1 of
    // 3 )".
    header->FilterEdit(kCellFrom)->setText(QStringLiteral("DAVE"));
    ASSERT_TRUE(rowsShown(1));
    EXPECT_EQ(m_view.Caption()->Text(), kInboxPath + QStringLiteral(" ( 1 of 3 )"));
    m_view.GridCtrl()->SelectFirstRow();
    ASSERT_EQ(m_frame.previews.size(), 1);
    // The first filtered row maps back to the third mail's entry, not to the first mail in the
    // list.
    EXPECT_EQ(qint64(m_frame.previews.first().record.m_offset), OffsetOf(m_mailEntries.at(2)));

    // While the From filter is still set, a subject filter that no subject matches leaves no rows.
    // Clearing both brings back all three rows and the plain caption.
    header->FilterEdit(kCellSubject)->setText(QStringLiteral("nothing like it"));
    EXPECT_TRUE(rowsShown(0));
    header->FilterEdit(kCellFrom)->clear();
    header->FilterEdit(kCellSubject)->clear();
    EXPECT_TRUE(rowsShown(3));
    EXPECT_EQ(m_view.Caption()->Text(), kInboxPath + QStringLiteral(" ( 3 )"));
    // Filtering sends no preview of its own; the single preview is the one from the explicit
    // selection.
    EXPECT_EQ(m_frame.previews.size(), 1) << "a filter pass previews nothing";
}

TEST_F(ListViewTest, ContactsShowAsCardsCountedInTheCaption)
{
    // The address book shows cards: UpdateCount returns 0, while the caption still counts the four
    // contacts.
    EXPECT_EQ(List(kAddressBookPath, 13), 0);
    EXPECT_EQ(m_view.Caption()->Text(), kAddressBookPath + QStringLiteral(" ( 4 )"));
    EXPECT_TRUE(m_view.CardView()->isVisibleTo(&m_view));
    EXPECT_FALSE(m_view.GridCtrl()->isVisibleTo(&m_view));
    EXPECT_FALSE(m_view.CommandAction(CQuensoListView::kSaveListAsHtml)->isEnabled());
    const QAbstractItemModel* cards = m_view.CardView()->model();
    // Four cards at three per row make two rows. The second row holds only DAN RUIZ, so its second
    // cell is empty.
    EXPECT_EQ(cards->rowCount(), 2);
    EXPECT_EQ(cards->columnCount(), 3);
    EXPECT_TRUE(cards->index(0, 0).data().toString().startsWith(QStringLiteral("ANN LEE")));
    EXPECT_TRUE(cards->index(1, 0).data().toString().startsWith(QStringLiteral("DAN RUIZ")));
    EXPECT_FALSE(cards->index(1, 1).data().isValid());

    // The mouse over a card shows its whole text in the title tip; a key hides it again.
    m_view.show();
    QApplication::setActiveWindow(&m_view);
    m_view.CardView()->setFocus();
    // The mouse is sent straight to the viewport over the second card (Ben) to bring up its title
    // tip.
    const QRect card = m_view.CardView()->visualRect(cards->index(0, 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(card.center()),
                     m_view.CardView()->viewport()->mapToGlobal(QPointF(card.center())), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(m_view.CardView()->viewport(), &move);
    EXPECT_TRUE(m_view.CardView()->TitleTip()->isVisible());
    QTest::keyClick(m_view.CardView(), Qt::Key_Down);
    EXPECT_FALSE(m_view.CardView()->TitleTip()->isVisible());
    m_view.hide();

    // Back to mail: the grid returns and the cards are gone.
    EXPECT_EQ(List(kInboxPath), 3);
    EXPECT_TRUE(m_view.GridCtrl()->isVisibleTo(&m_view));
    EXPECT_EQ(m_view.CardView()->CardCount(), 0);
}

TEST_F(ListViewTest, AnEmptyFolderGivesACaptionWithoutCount)
{
    // With a folder set but nothing listed, the caption is the bare path with no count, and saving
    // the list as HTML is disabled.
    m_view.SetFolder(QStringLiteral("Empty"), QIcon(), 0, 10, false);
    EXPECT_EQ(m_view.UpdateCount(QIcon()), 0);
    EXPECT_EQ(m_view.Caption()->Text(), QStringLiteral("Empty"));
    EXPECT_FALSE(m_view.CommandAction(CQuensoListView::kSaveListAsHtml)->isEnabled());
    EXPECT_TRUE(m_frame.previews.isEmpty());
}

TEST_F(ListViewTest, CalendarRowsAndThePlannerInItsFourModes)
{
    // The calendar lists its two events. The first row carries event image 10 and the review's
    // summary.
    EXPECT_EQ(List(kCalendarPath, 1), 2);
    const CGridRow* row = m_view.GridCtrl()->RowAtLine(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetItem(kCellIcon)->Image(), 10);
    EXPECT_EQ(row->GetItem(kCellSubject)->Text(), QStringLiteral("Design review"));
    m_view.GridCtrl()->SelectFirstRow();
    ASSERT_FALSE(m_frame.keys2.isEmpty());
    // The UUID from the event's XML comes back as the header's key2.
    EXPECT_EQ(m_frame.keys2.last(), QStringLiteral("040000008200E00074C5B7101A82E00800000000"))
        << "an event is found again by its UUID";
    EXPECT_EQ(m_view.ShowPlanner(), 1);
    EXPECT_TRUE(m_view.Planner()->isVisibleTo(&m_view));
    // With the planner shown, the grid gets half the width rounded down and the planner the rest.
    // For example, a width of 900 gives 450 and 450, and a width of 901 would give 450 and 451.
    EXPECT_EQ(m_view.Planner()->width(), m_view.width() - m_view.width() / 2);
    EXPECT_EQ(m_view.GridCtrl()->width(), m_view.width() / 2);

    // The events the listing read go on the planner, which moves to their week.
    CPlannerCtrl* planner = m_view.Planner();
    EXPECT_EQ(planner->GetType(), CPlannerCtrl::kModeWeek);
    m_view.AddPlannerEvents(m_engine->m_events);
    EXPECT_EQ(planner->AppointmentCount(), 2);
    // After AddPlannerEvents the week view moves to the holiday's start, 2011-07-01, which shows
    // only that event's title.
    EXPECT_EQ(planner->GetDate(), QDate(2011, 7, 1));
    EXPECT_EQ(planner->TitlesOn(QDate(2011, 7, 1)), QStringList{QStringLiteral("Holiday")});
    EXPECT_TRUE(planner->TitlesOn(QDate(2011, 7, 2)).isEmpty()) << "an open end stays on its first day";
    // From Wednesday 2011-06-22, the four modes show these spans. Day mode shows that day alone.
    // Work week shows 5 days from Monday 06-20, and week shows 7 days from the same Monday. Month
    // shows 42 days (six weeks) from Monday 05-30, so every span holds 06-22.
    planner->SetDate(QDate(2011, 6, 22));
    struct Case
    {
        int command;
        int mode;
        int days;
        QDate first;
    };
    const Case cases[] = {
        {CQuensoListView::kPlannerDay, CPlannerCtrl::kModeDay, 1, QDate(2011, 6, 22)},
        {CQuensoListView::kPlannerWorkWeek, CPlannerCtrl::kModeWorkWeek, 5, QDate(2011, 6, 20)},
        {CQuensoListView::kPlannerWeek, CPlannerCtrl::kModeWeek, 7, QDate(2011, 6, 20)},
        {CQuensoListView::kPlannerMonth, CPlannerCtrl::kModeMonth, 42, QDate(2011, 5, 30)},
    };
    for (const Case& c : cases) {
        QAction* action = m_view.CommandAction(c.command);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        EXPECT_EQ(planner->GetType(), c.mode);
        const QList<QDate> days = planner->VisibleDays();
        EXPECT_EQ(days.size(), c.days);
        EXPECT_EQ(days.first(), c.first);
        EXPECT_TRUE(days.contains(QDate(2011, 6, 22)));
    }
    EXPECT_EQ(planner->TitlesOn(QDate(2011, 6, 22)), QStringList{QStringLiteral("Design review")});
    EXPECT_TRUE(planner->TitlesOn(QDate(2011, 6, 23)).isEmpty());

    // Hiding the planner gives the grid the whole width and tells the owner.
    m_view.CommandAction(CQuensoListView::kShowHideCalendar)->trigger();
    EXPECT_EQ(m_frame.plannerShown, 0);
    EXPECT_FALSE(m_view.Planner()->isVisibleTo(&m_view));
    EXPECT_EQ(m_view.GridCtrl()->width(), m_view.width());
    EXPECT_FALSE(m_view.CommandAction(CQuensoListView::kPlannerDay)->isEnabled());
}

TEST_F(ListViewTest, ThePlannerHoldsABoundedTitleOfAHugeEvent)
{
    CCalendarEventRecord event;
    event.StartTime = QStringLiteral("2011-06-22T09:00:00");
    // A 2 MiB summary must reach the planner in the bounded form ShownText gives, not in full.
    event.Summary = QString(2 * 1024 * 1024, QLatin1Char('x'));
    m_view.AddPlannerEvents({event});
    EXPECT_EQ(m_view.Planner()->TitlesOn(m_view.Planner()->GetDate()), QStringList{ShownText(event.Summary)});
}

// The Date/Time column of an event says when it takes place, and the planner shows the period of
// the event chosen in the list, naming it with its year.
TEST_F(ListViewTest, EventsShowWhenTheyTakePlaceAndThePlannerFollowsTheChosenEvent)
{
    EXPECT_EQ(List(kCalendarPath, 1), 2);
    m_view.AddPlannerEvents(m_engine->m_events);
    // The archive times are read as UTC and shown in local time, so the expected cells are built
    // the same way.
    const QDateTime review = QDateTime(QDate(2011, 6, 22), QTime(9, 0), Qt::UTC).toLocalTime();
    const QDateTime holiday = QDateTime(QDate(2011, 7, 1), QTime(10, 0), Qt::UTC).toLocalTime();
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(Data(0, kCellDateTime, Qt::DisplayRole).toString(), review.toString(format));
    EXPECT_EQ(Data(1, kCellDateTime, Qt::DisplayRole).toString(), holiday.toString(format));

    CPlannerCtrl* planner = m_view.Planner();
    m_view.CommandAction(CQuensoListView::kPlannerMonth)->trigger();
    // In month mode, choosing a row moves the planner to that event's date, and the period text
    // names its month and year.
    SelectLine(1);
    EXPECT_EQ(planner->GetDate(), holiday.date());
    SelectLine(0);
    EXPECT_EQ(planner->GetDate(), review.date());
    const QLocale locale;
    EXPECT_EQ(planner->PeriodText(), locale.toString(review.date(), QStringLiteral("MMMM yyyy")));
    // The preview finds the event again by the row's date text and UUID.
    EXPECT_EQ(m_frame.headers.last().section(QLatin1Char('|'), 3), review.toString(format));
}

// The period text shortens the first date to what differs from the last date. The same month shows
// only the day number, a different month adds the month name, and a different year gives the full
// date. For example, week mode on 2011-07-06 spans 4 to 10 July 2011. Week mode on 2011-12-29 runs
// from 26 December 2011 into 1 January 2012, so both ends carry their year.
TEST(CPlannerCtrl, NamesThePeriodItShowsWithItsYear)
{
    struct Case
    {
        int mode;
        QDate date;
        QDate first;
        const char* firstFormat;
        QDate last;
    };
    const Case cases[] = {
        {CPlannerCtrl::kModeWeek, QDate(2011, 7, 6), QDate(2011, 7, 4), "d", QDate(2011, 7, 10)},
        {CPlannerCtrl::kModeWorkWeek, QDate(2011, 6, 29), QDate(2011, 6, 27), "d MMMM", QDate(2011, 7, 1)},
        {CPlannerCtrl::kModeWeek, QDate(2011, 12, 29), QDate(2011, 12, 26), "d MMMM yyyy", QDate(2012, 1, 1)},
    };
    const QLocale locale;
    CPlannerCtrl planner;
    for (const Case& c : cases) {
        planner.SetType(c.mode);
        planner.SetDate(c.date);
        EXPECT_EQ(planner.PeriodText(), locale.toString(c.first, QString::fromLatin1(c.firstFormat)) +
                                            QStringLiteral(" - ") +
                                            locale.toString(c.last, QStringLiteral("d MMMM yyyy")));
    }
    // SetType keeps the last date, 2011-12-29: day mode names that weekday in full, and month mode
    // names December 2011.
    planner.SetType(CPlannerCtrl::kModeDay);
    EXPECT_EQ(planner.PeriodText(), locale.toString(QDate(2011, 12, 29), QStringLiteral("dddd d MMMM yyyy")));
    planner.SetType(CPlannerCtrl::kModeMonth);
    EXPECT_EQ(planner.PeriodText(), locale.toString(QDate(2011, 12, 29), QStringLiteral("MMMM yyyy")));
}

TEST_F(ListViewTest, ADoubleClickedCardAsksForItsContactsPreview)
{
    List(kAddressBookPath, 13);
    m_view.show();
    QAbstractItemView* cards = m_view.CardView();
    const QRect ben = cards->visualRect(cards->model()->index(0, 1));
    // The view tells double-clicks by the clock: however long a loaded machine takes between the
    // presses, they are one double-click.
    const int doubleClickMs = QApplication::doubleClickInterval();
    // The interval is stretched to TestWait::kHangMs while the two presses are sent, then put
    // back.
    QApplication::setDoubleClickInterval(TestWait::kHangMs);
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, ben.center());
    QTest::mouseDClick(cards->viewport(), Qt::LeftButton, {}, ben.center());
    QApplication::setDoubleClickInterval(doubleClickMs);
    ASSERT_EQ(m_frame.previews.size(), 1);
    // The next press comes once that double-click is over, and long before what follows must be
    // one double-click again: the time between is what a stall of the machine may take from it.
    QElapsedTimer sinceDoubleClick;
    sinceDoubleClick.start();
    constexpr qint64 kGapMs = 2000;
    // The wait must outlast both the normal interval and kGapMs, so that the next press cannot
    // pair with the finished double-click.
    ASSERT_TRUE(TestWait::Until([&] { return sinceDoubleClick.elapsed() > std::max<qint64>(doubleClickMs, kGapMs); }));

    // Under the mouse a card shows its title tip, which takes the first press and hands it on.
    QApplication::setActiveWindow(&m_view);
    const QPoint center = ben.center();
    QMouseEvent move(QEvent::MouseMove, QPointF(center), cards->viewport()->mapToGlobal(QPointF(center)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(cards->viewport(), &move);
    CTitleTip* tip = m_view.CardView()->TitleTip();
    ASSERT_TRUE(tip->isVisible());
    // The first press lands on the title tip over Ben's card, and the tip must pass it on to the
    // card view.
    QTest::mouseClick(tip, Qt::LeftButton, {}, tip->mapFromGlobal(cards->viewport()->mapToGlobal(center)));
    QCoreApplication::processEvents();
    // However long a loaded machine took since the first press, the second one comes within the
    // double-click time, and still after the earlier double-click's time.
    QApplication::setDoubleClickInterval(int(sinceDoubleClick.elapsed()) - 1);
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, center);
    QApplication::setDoubleClickInterval(doubleClickMs);
    ASSERT_EQ(m_frame.previews.size(), 2) << "a double-click that began on the title tip";
    // The second preview is dropped here, so the checks below read the first one.
    m_frame.previews.removeLast();
    // Each contact points at the one Contacts.xml entry, with item type 11. Each preview also
    // shows the preview pane, which makes two calls in all.
    EXPECT_EQ(m_frame.previews.first().itemType, 11);
    EXPECT_EQ(qint64(m_frame.previews.first().record.m_offset),
              OffsetOf(QStringLiteral("Local/Address Book/Contacts.xml")));
    EXPECT_EQ(m_frame.previewPaneShown, 2);
    // Contact headers have an empty sender, the display name as subject, and the shared modDate as
    // their date.
    EXPECT_EQ(m_frame.headers.last(), QStringLiteral("|Ben Ode|11|2011-06-21 23:48:10"));
    EXPECT_EQ(m_frame.keys2.last(), QStringLiteral("Ben Ode")) << "contacts saved together share their date";
    QTest::mouseDClick(cards->viewport(), Qt::LeftButton, {},
                       QPoint(cards->viewport()->width() - 5, ben.bottom() + 200));
    EXPECT_EQ(m_frame.previews.size(), 1) << "no card there";
    m_view.hide();
}

TEST_F(ListViewTest, ARowsContextMenuAsksForTheItemsProperties)
{
    List(kCalendarPath, 1);
    m_view.show();
    CItemReportCtrl* grid = m_view.GridCtrl();
    const QRect second = grid->visualRect(grid->model()->index(1, kCellSubject));
    // The timer fires inside the menu's own event loop, because the emit below returns only once
    // the menu closes. The lambda checks that Properties is the only entry and then chooses it
    // with Return.
    QTimer::singleShot(0, &m_view, [] {
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().first()->text(), CQuensoListView::kPropertiesText);
        menu->setActiveAction(menu->actions().first());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    Q_EMIT grid->customContextMenuRequested(second.center());
    ASSERT_EQ(m_frame.propertyRequests.size(), 1);
    const auto& [record, texts] = m_frame.propertyRequests.first();
    EXPECT_EQ(qint64(record.m_offset), OffsetOf(QStringLiteral("Local/Calendar/Calendar.xml")));
    const CGridRow* row = grid->RowAtLine(1);
    // The holiday row's property request joins its summary with the row's date cell and message id
    // cell.
    EXPECT_EQ(texts, QStringLiteral("Holiday|") + row->GetItem(kCellDateTime)->Text() + QLatin1Char('|') +
                         row->GetItem(kCellMessageId)->Text());
    m_view.hide();
}

TEST_F(ListViewTest, StopIsEnabledWhileListingAndReachesTheOwner)
{
    QAction* stop = m_view.CommandAction(CQuensoListView::kStop);
    // Stop is enabled only between SetListing(1) and SetListing(0). While listing, the busy
    // animation shows and moves the caption right by kAnimationSize.
    EXPECT_FALSE(stop->isEnabled());
    m_view.SetListing(1);
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_TRUE(m_view.Animation()->isVisibleTo(&m_view));
    EXPECT_EQ(m_view.Caption()->x(), CQuensoListView::kCaptionLeft + CQuensoListView::kAnimationSize);
    // Triggering Stop reaches the owner as one WM_STOP_PROCESS.
    stop->trigger();
    EXPECT_EQ(m_frame.stops, 1);
    m_view.SetListing(0);
    EXPECT_FALSE(m_view.Animation()->isVisibleTo(&m_view));
    EXPECT_EQ(m_view.Caption()->x(), CQuensoListView::kCaptionLeft);
}

TEST_F(ListViewTest, TheReportTakesTheNextFreeNameAndEscapesArchiveTexts)
{
    List(kInboxPath);
    QTemporaryDir folder;
    const QStringList expected = {QStringLiteral("QuensoDravikReport.html"),
                                  QStringLiteral("QuensoDravikReport(0).html"),
                                  QStringLiteral("QuensoDravikReport(1).html")};
    // Each save asks for a folder, answered in turn from the queue. A name already used is never
    // reused: the first file gets the plain name, and later ones get (0), then (1). Each written
    // report is opened, three times in all.
    CShell::ClearOpenedTargets();
    for (const QString& name : expected) {
        CShell::QueueDialogAnswer(folder.path());
        m_view.OnSaveListAsHtml();
        EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath(name))) << name.toStdString();
    }
    EXPECT_EQ(CShell::OpenedTargets().size(), 3);

    QFile report(QDir(folder.path()).filePath(expected.first()));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("charset=utf-8")));
    EXPECT_TRUE(html.contains(QStringLiteral("<TABLE BORDER=1>\n<TR>\n<TH>S.No</TH>\n<TH>Item Type</TH>\n")));
    // The third mail's subject must show up entity-escaped in its cell, never as live markup.
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<TD>&lt;script&gt;alert(1)&lt;/script&gt; &amp; more</TD>")));
    // Rows are numbered from 1, and an image cell with no image is written as &nbsp;.
    EXPECT_TRUE(html.contains(QStringLiteral("<TR><TD>3</TD>\n<TD>Email</TD>\n<TD>&nbsp;</TD>\n")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("</TABLE BORDER=1>\n")));

    // A cancelled folder choice writes nothing.
    CShell::QueueDialogAnswer(QString());
    m_view.OnSaveListAsHtml();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);
}

TEST(ReportGrid, TheDefaultLookPaintsCaptionsBlackOnPaleYellow)
{
    CMirelBCGPVisualManager2007 look;
    CItemReportCtrl grid(CQuensoListView::ListColumns());
    grid.horizontalHeader()->setStyle(&look);
    grid.resize(700, 200);
    grid.show();
    QCoreApplication::processEvents();
    const QImage header = grid.horizontalHeader()->grab().toImage();
    // Inside the Subject caption, left of its centred text.
    const int x = grid.horizontalHeader()->sectionViewportPosition(kCellSubject) + 4;
    EXPECT_EQ(QColor(header.pixel(x, 4)), QColor(255, 254, 225));
    QTableView plain;
    plain.horizontalHeader()->setStyle(&look);
    // A plain table header with the same style is not treated as a report grid caption.
    EXPECT_FALSE(CMirelBCGPVisualManager2007::IsReportGridCaption(plain.horizontalHeader()));
    EXPECT_TRUE(CMirelBCGPVisualManager2007::IsReportGridCaption(grid.horizontalHeader()));
}

TEST(ListReport, ItemTypesAndAttachmentsByImage)
{
    const struct
    {
        int image;
        const char* name;
    } types[] = {{0, "Email"},    {1, "Email"},  {8, "Journal"},  {9, "Task"},  {10, "Calendar"},
                 {11, "Contact"}, {12, "Email"}, {13, "Contact"}, {-1, "Email"}};
    for (const auto& type : types) {
        CGridCell cell;
        cell.SetImage(type.image);
        EXPECT_EQ(CListReportWriter::CellText(&cell, CListReportWriter::CellKind::ItemType), QLatin1String(type.name))
            << type.image;
    }
    CGridCell attachment;
    attachment.SetImage(5);
    // Any attachment image reads as "Yes", and a null cell gives an empty text.
    EXPECT_EQ(CListReportWriter::CellText(&attachment, CListReportWriter::CellKind::Attachment), QStringLiteral("Yes"));
    EXPECT_EQ(CListReportWriter::CellText(nullptr, CListReportWriter::CellKind::Text), QString());
}

TEST(ListReport, ANameTakenMeanwhileIsNotOverwritten)
{
    QTemporaryDir folder;
    CItemGridModel grid(CQuensoListView::ListColumns());
    const QString first = CListReportWriter::Write(folder.path(), grid);
    ASSERT_FALSE(first.isEmpty());
    // A file made under the next name after the first report is skipped, and it keeps its own
    // content.
    QFile taken(QDir(folder.path()).filePath(QStringLiteral("QuensoDravikReport(0).html")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("mine");
    taken.close();
    const QString second = CListReportWriter::Write(folder.path(), grid);
    EXPECT_TRUE(second.endsWith(QStringLiteral("QuensoDravikReport(1).html")));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), QByteArray("mine"));
}

// The title is the text after "FILE UNDER : " up to the end of that line. The title is empty when
// the marker is missing, broken by a line end, or followed by nothing.
TEST(ContactCard, TitleIsTheFileUnderNameUpToItsLineEnd)
{
    const struct
    {
        const char* text;
        const char* title;
    } cases[] = {
        {"ANN LEE\r\n\nFILE UNDER : Lee, Ann\r\nMobile : 1", "Lee, Ann"},
        {"FILE UNDER : Last line", "Last line"},
        {"no title here\nMobile : 1", ""},
        // A line end inside " : " leaves no name rather than the rest of the card.
        {"FILE UNDER\nMobile : 1\nWork : 2", ""},
        {"FILE UNDER :", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CContactCardDelegate::GetFileUnderTitle(QString::fromUtf8(c.text)), QString::fromUtf8(c.title))
            << c.text;
}

// A card shows each of its contact's fields under its section, and its row is as high as its
// longest card needs, so that nothing is cut off at the card's bottom.
TEST(ContactCard, ShowsEveryFieldUnderItsSectionWithoutCuttingIt)
{
    CContactRecord contact;
    contact.DisplayName = QStringLiteral("Erin Evans");
    contact.FirstName = QStringLiteral("Erin");
    contact.LastName = QStringLiteral("Evans");
    contact.BusinessCompany = QStringLiteral("Evans & Sons");
    contact.BusinessTitle = QStringLiteral("Director");
    contact.CellPhone = QStringLiteral("+1 555 0102");
    contact.BusinessPhone = QStringLiteral("+1 555 0100");
    contact.HomePhone = QStringLiteral("+1 555 0101");
    contact.DefaultEmailAddress = QStringLiteral("erin@evans.example");
    contact.Email1 = QStringLiteral("erin@evans.example");
    contact.Email2 = QStringLiteral("erin@home.example");
    contact.ImAddress = QStringLiteral("erin.im@chat.example");
    contact.BusinessHomePage = QStringLiteral("https://evans.example/");
    contact.HomeCity = QStringLiteral("Springfield");
    // FormatText orders fields under PHONE, INTERNET and ADDRESS section headings. CardLines
    // splits the result into the lines a card shows, with no empty lines.
    const QString text = contact.FormatText();

    const QStringList lines = CContactCardDelegate::CardLines(text);
    const QStringList expected = {QStringLiteral("ERIN EVANS"),
                                  QStringLiteral("First Name : Erin"),
                                  QStringLiteral("Last Name : Evans"),
                                  QStringLiteral("Job Title : Director"),
                                  QStringLiteral("Company : Evans & Sons"),
                                  QStringLiteral("PHONE DETAILS:"),
                                  QStringLiteral("Mobile : +1 555 0102"),
                                  QStringLiteral("Work Phone1 : +1 555 0100"),
                                  QStringLiteral("Home Phone1 : +1 555 0101"),
                                  QStringLiteral("INTERNET DETAILS:"),
                                  QStringLiteral("Default Email Address : erin@evans.example"),
                                  QStringLiteral("Work Email Address(s) : erin@evans.example"),
                                  QStringLiteral("Home Email Address(s) : erin@home.example"),
                                  QStringLiteral("IM Address(s) : erin.im@chat.example"),
                                  QStringLiteral("Work Web Page : https://evans.example/"),
                                  QStringLiteral("ADDRESS(s) DETAILS:"),
                                  QStringLiteral("HOME :"),
                                  QStringLiteral("City : Springfield")};
    EXPECT_EQ(lines, expected);

    CContactCardView view;
    view.resize(900, 500);
    view.CardGrid()->AddCard(QStringLiteral("ANN LEE\r\n\n"));
    view.CardGrid()->AddCard(text);
    view.CardGrid()->AddCard(QStringLiteral("BEN ODE\r\n\n"));
    view.CardGrid()->AddCard(QStringLiteral("CLEO PARK\r\n\n"));
    // The card grid shows its rows only once ShowPendingRows runs. The row holding the long card
    // grows to what CardHeight needs, while a row of short cards keeps kCardHeight.
    view.Model()->ShowPendingRows();
    const int needed = CContactCardDelegate::CardHeight(text, CContactCardView::kColumnWidth, view.font());
    EXPECT_GT(needed, CContactCardDelegate::kCardHeight) << "more lines than the card's first height holds";
    EXPECT_EQ(view.rowHeight(0), needed);
    EXPECT_EQ(view.rowHeight(1), CContactCardDelegate::kCardHeight);
}

TEST(ItemGridModel, RowsAreShownInBatches)
{
    CItemGridModel model(CQuensoListView::ListColumns());
    int inserted = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                     [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    // Adding kBatchRows + 5 rows shows only the first batch at once. GetRowCount counts every row
    // added, pending ones included.
    for (int i = 0; i < CItemGridModel::kBatchRows + 5; ++i)
        model.AddRow(model.CreateRow(model.GetColumnCount()), true);
    EXPECT_EQ(model.rowCount(), CItemGridModel::kBatchRows);
    EXPECT_EQ(model.GetRowCount(), CItemGridModel::kBatchRows + 5);
    // The rest follows a moment later without being asked for.
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), CItemGridModel::kBatchRows + 5, TestWait::kHangMs);
    EXPECT_EQ(inserted, CItemGridModel::kBatchRows + 5);
}

TEST(TitleTip, AKeyPressHidesTheTipAndReachesTheFocusedWindow)
{
    QWidget window;
    window.resize(400, 300);
    auto* edit = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    CTitleTip tip;
    tip.Create(&window);
    // A key typed while the tip is up hides it and still reaches the focused edit.
    tip.Show(QRect(0, 0, 40, 20), QStringLiteral("a long text;on two lines"), 100);
    ASSERT_TRUE(tip.isVisible());
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_FALSE(tip.isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("x"));

    tip.Show(QRect(0, 0, 40, 20), QStringLiteral("a long text;on two lines"), 100);
    ASSERT_TRUE(tip.isVisible());
    // The application losing activation also hides a visible tip.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(tip.isVisible());
}

} // namespace
