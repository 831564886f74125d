/*
 * Builds each of five dialogs through a list of factories, shows it, and checks that its width is
 * at least CaptionRoomWidth of its own title. The toolbar with one action is handed to the
 * customize dialog, and it outlives every window the loop creates.
 */
#include "WindowCaption.h"
#include "CAboutDlg.h"
#include "CAdvanceSettingsDlg.h"
#include "CCustomizeDlg.h"
#include "CSelectDateRangeDlg.h"
#include "CSettingsDlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QToolBar>

#include <functional>
#include <memory>

// A window is wide enough for its title bar to show its whole caption, however short its content.
TEST(WindowCaption, EveryDialogLeavesRoomForItsCaption)
{
    QToolBar toolBar;
    toolBar.addAction(QStringLiteral("Find"));
    const std::function<std::unique_ptr<QDialog>()> windows[] = {
        [] { return std::make_unique<CSelectDateRangeDlg>(nullptr); },
        [&toolBar] { return std::make_unique<CCustomizeDlg>(&toolBar, nullptr); },
        [] { return std::make_unique<CAdvanceSettingsDlg>(nullptr); },
        [] { return std::make_unique<CSettingsDlg>(nullptr); },
        [] { return std::make_unique<CAboutDlg>(nullptr); },
    };
    for (const auto& make : windows) {
        const std::unique_ptr<QDialog> window = make();
        // The dialog is shown before its width is read, so the width the test checks is the one it
        // has on screen.
        window->show();
        EXPECT_GE(window->width(), CaptionRoomWidth(window->windowTitle())) << qPrintable(window->windowTitle());
    }
}
