// Help as a user meets it on a real X server, with the browser engine's graphics as the program
// runs them: F1 in each window opens that window's topic with the keyboard, closing help gives
// the keyboard back, and the main window still reaches the screen afterwards.
#include "ArchiveBrowseFixture.h"

#include "CBodyPreviewDlg.h"
#include "CFoundMessageWnd.h"
#include "CFrameCommands.h"
#include "CHelpWindow.h"
#include "CMirelPropSheet.h"
#include "CQuensoMailPreviewView.h"
#include "CQuensoMailPreviewViewEX.h"
#include "CSaveWizard.h"
#include "CSearchOlmFilesDlg.h"
#include "CTaskPane.h"
#include "CWebBrowser2.h"
#include "CWizardArchiveChooser.h"
#include "CommandIds.h"
#include "WhenModalShown.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QWebEngineView>

#include <functional>

namespace {

// Only against a real hang: every wait below ends on the state it waits for.
constexpr int kHangBound = 120000;

bool WaitFor(const std::function<bool()>& state)
{
    return QTest::qWaitFor(state, kHangBound);
}

// What F1 did in a window.
struct HelpOutcome
{
    QString page;
    bool helpTookKeyboard = false;
    bool closedByEscape = false;
    bool keyboardCameBack = false;
};

// Where a widget stood, in its window, when it was last painted.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = QRect(m_widget->mapTo(m_widget->window(), QPoint(0, 0)), m_widget->size());
        return false;
    }
    QWidget* m_widget;
    QRect m_painted;
};

// The share of pixels that differ visibly between two pictures of one area.
double DifferingShare(const QImage& first, const QImage& second)
{
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 24 || qAbs(qGreen(p) - qGreen(q)) > 24 || qAbs(qBlue(p) - qBlue(q)) > 24)
                ++differing;
        }
    }
    return double(differing) / double(qint64(a.width()) * a.height());
}

// The widget's area as the X server's screen holds it.
QImage FromScreen(const QWidget* widget)
{
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    return widget->screen()->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height()).toImage();
}

class HelpWalkTest : public ArchiveBrowseTest
{
protected:
    CHelpWindow* Help() const { return frame->Commands().HelpWindow(); }

    // F1 as the window system delivers it to the window with the keyboard, then Escape in help.
    HelpOutcome PressF1In(QWidget* window)
    {
        HelpOutcome outcome;
        window->activateWindow();
        if (!WaitFor([window] { return QApplication::activeWindow() == window; }))
            return outcome;
        QTest::keyClick(window->windowHandle(), Qt::Key_F1);
        CHelpWindow* help = Help();
        if (help == nullptr || !help->isVisible())
            return outcome;
        outcome.page = help->CurrentPage();
        outcome.helpTookKeyboard = WaitFor([help] { return QApplication::activeWindow() == help; });
        QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
        outcome.closedByEscape = !help->isVisible();
        outcome.keyboardCameBack = WaitFor([window] { return QApplication::activeWindow() == window; });
        return outcome;
    }

    // A modal window: F1 is pressed once it is up, then it is closed.
    HelpOutcome InModal(const std::function<void()>& run, const std::function<void(QDialog*)>& prepare = {})
    {
        HelpOutcome outcome;
        WhenModalShown<QDialog>([&](QDialog* dialog) {
            if (prepare)
                prepare(dialog);
            QWidget* target = QApplication::activeModalWidget();
            outcome = PressF1In(target);
            while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                modal->reject();
                if (QApplication::activeModalWidget() == modal)
                    break;
            }
        });
        run();
        return outcome;
    }

    void OpenAndPreviewFirstMail()
    {
        const QString path = WriteArchive(QStringLiteral("help.olm"));
        OpenOne(path);
        QWebEngineView* web = g_pPreviewView->GetBodyDlg()->Browser()->View();
        bool mailShown = false;
        QObject::connect(web, &QWebEngineView::loadFinished, web,
                         [web, &mailShown](bool ok) { mailShown = mailShown || (ok && web->url().isLocalFile()); });
        SendWindowMessage(frame.get(), WM_LIST_FOLDER, Folder(RootOf(path), QStringLiteral("Local/Inbox")));
        const bool previewed = WaitFor([&mailShown] { return mailShown; });
        web->disconnect(web);
        ASSERT_TRUE(previewed) << "the first mail is previewed";
    }
};

TEST_F(HelpWalkTest, F1OpensTheTopicOfTheWindowWithTheKeyboardAndClosingHelpGivesTheKeyboardBack)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndPreviewFirstMail());
    frame->SetArchiveChooser(std::make_unique<CWizardArchiveChooser>());
    const auto selectFile = [this] { frame->OnSelectFile(); };
    const auto toStep = [](int index) {
        return [index](QDialog* dialog) { static_cast<CMirelPropSheet*>(dialog)->SetActivePage(index); };
    };
    struct Case
    {
        const char* window;
        std::function<HelpOutcome()> pressF1;
        QString page;
    };
    const Case cases[] = {
        {"main window", [this] { return PressF1In(frame.get()); }, CHelpWindow::IndexPage()},
        {"file wizard, archives step", [&] { return InModal(selectFile); }, CHelpWindow::TopicPage(1203)},
        {"file wizard, Information step", [&] { return InModal(selectFile, toStep(1)); }, CHelpWindow::TopicPage(1207)},
        {"file search over the file wizard",
         [&] {
             return InModal(selectFile, [](QDialog* wizard) {
                 auto* search = new CSearchOlmFilesDlg(wizard);
                 search->setAttribute(Qt::WA_DeleteOnClose);
                 search->open();
                 ASSERT_TRUE(WaitFor([search] { return QApplication::activeModalWidget() == search; }));
             });
         },
         CHelpWindow::TopicPage(1203)},
        {"save wizard, output type step", [this] { return InModal([this] { CSaveWizard::Run(frame.get()); }); },
         CHelpWindow::TopicPage(1203)},
        {"settings", [this] { return InModal([this] { frame->OnCommand(CommandIds::kSettings); }); },
         CHelpWindow::IndexPage()},
        {"Find Message(s)", [this] { return InModal([this] { frame->OnFindMessage(); }); },
         CHelpWindow::TopicPage(1521)},
        {"analysis report", [this] { return InModal([this] { frame->OnReportItemTypes(); }); },
         CHelpWindow::TopicPage(1522)},
        {"found message",
         [this] {
             CFoundMessageWnd found(frame.get());
             found.show();
             return PressF1In(&found);
         },
         CHelpWindow::TopicPage(1510)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const HelpOutcome outcome = c.pressF1();
        EXPECT_EQ(outcome.page.toStdString(), c.page.toStdString());
        EXPECT_TRUE(outcome.helpTookKeyboard);
        EXPECT_TRUE(outcome.closedByEscape);
        EXPECT_TRUE(outcome.keyboardCameBack);
        EXPECT_TRUE(CMessageBox::ShownTexts().isEmpty());
    }
}

// Help over a previewed mail must leave the main window's bars and panes painting to the screen:
// the task pane, hidden and shown again, shows itself there and not what lay under it.
TEST_F(HelpWalkTest, AfterHelpWasShownThePanesStillReachTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(OpenAndPreviewFirstMail());
    const HelpOutcome outcome = PressF1In(frame.get());
    ASSERT_TRUE(outcome.closedByEscape);

    // Hidden, as View > Task Bar hides it: the preview takes its room and is painted there.
    CTaskPane* pane = frame->TaskPane();
    const QRect paneArea(pane->mapTo(frame.get(), QPoint(0, 0)), pane->size());
    PaintWatch preview(frame->PreviewTabView());
    frame->OnCommand(CommandIds::kToggleTaskPane);
    ASSERT_TRUE(pane->isHidden());
    ASSERT_TRUE(WaitFor([&] { return preview.m_painted.intersects(paneArea); }));

    // Shown again: the screen must show the pane, not the preview that lay there.
    PaintWatch shown(pane);
    frame->OnCommand(CommandIds::kToggleTaskPane);
    ASSERT_TRUE(pane->isVisible());
    ASSERT_TRUE(WaitFor([&] { return shown.m_painted.isValid(); }));

    const double share = DifferingShare(FromScreen(pane), pane->grab().toImage());
    EXPECT_LT(share, 0.02) << "share of the task pane's pixels the screen shows otherwise: " << share;
}

} // namespace
