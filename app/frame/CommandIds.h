/*
 * Plain compile-time integers with no behaviour: the fourteen frame ids and the four report ids
 * are all distinct values.
 */
#pragma once

// Command ids of the main frame's menus, toolbar and task pane.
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

// The report commands take four consecutive ids, 5000 to 5003.
constexpr int kReportItemTypes = 5000;
constexpr int kReportByDate = 5001;
constexpr int kReportBySender = 5002;
constexpr int kReportInteraction = 5003;

} // namespace CommandIds
