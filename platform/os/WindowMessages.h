#pragma once

// Numbers of the window messages that travel between our windows. The private ones keep
// their historical values so that every window agrees on them.

constexpr unsigned WM_USER = 0x0400;

constexpr unsigned WM_OPEN_SELECT_FILE = WM_USER + 100;
constexpr unsigned WM_SHOW_HELP_TOPIC = WM_USER + 101;
constexpr unsigned WM_WIZARD_STEP = WM_USER + 112;
constexpr unsigned WM_LIST_FOLDER = WM_USER + 200;
constexpr unsigned WM_PREVIEW_ITEM = WM_USER + 201;
constexpr unsigned WM_PST_STATUS_TEXT = WM_USER + 203;
constexpr unsigned WM_PARSE_FILE_ROOT = WM_USER + 300;
constexpr unsigned WM_OPEN_DONE = WM_USER + 500;
constexpr unsigned WM_STOP_PROCESS = WM_USER + 501;

// A wizard page asks its sheet to enable buttons (lParam 1 Back, 2 Next, 4 Finish).
constexpr unsigned PSM_SETWIZBUTTONS = WM_WIZARD_STEP;
// Sent by a wizard page to its own sheet: make a page current.
constexpr unsigned PSM_SETCURSEL = WM_USER + 101;

constexpr unsigned WM_SHOW_RESULT_MENU = 0x3F2;
constexpr unsigned WM_REFRESH_GRID = 500;
constexpr unsigned WM_PRINT_HELPER_PRINT = 500;
