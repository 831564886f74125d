#pragma once

// Command ids of the main frame's menus, toolbar and task pane, and of the views' own toolbars and menus.
namespace CommandIds {

constexpr int kSaveSnapshot = 31446;
constexpr int kLoadSnapshot = 31447;
constexpr int kCustomize = 32770;
constexpr int kSave = 32860;
constexpr int kSelectFile = 32863;
constexpr int kSoftwareHelp = 32865;
constexpr int kSettings = 32869;
constexpr int kStop = 32871;
constexpr int kAdvanceSettings = 32877;
constexpr int kFindMessage = 32879;
constexpr int kToggleTaskPane = 32901;
constexpr int kAbout = 57664;
constexpr int kExit = 57665;
constexpr int kViewStatusBar = 59393;

// The list view's toolbar.
constexpr int kSaveListAsHtml = 32870;
constexpr int kShowHideCalendar = 32872;
constexpr int kPlannerDay = 32873;
constexpr int kPlannerWorkWeek = 32874;
constexpr int kPlannerWeek = 32875;
constexpr int kPlannerMonth = 32876;

// The menu of Find's result grid.
constexpr int kSaveHitAsMsg = 32884;
constexpr int kSaveHitAsEml = 32885;
constexpr int kSaveHitAsTxt = 32887;
constexpr int kSaveHitAsRtf = 32888;
constexpr int kSaveHitAsPdf = 32889;
constexpr int kSaveHitAsHtml = 32890;
constexpr int kSaveHitAsMhtml = 32891;

constexpr int kReportItemTypes = 5000;
constexpr int kReportByDate = 5001;
constexpr int kReportBySender = 5002;
constexpr int kReportInteraction = 5003;

} // namespace CommandIds
