#pragma once

// Numeric ids of the windows and their controls (ControlId.h attaches them). Tests and the
// layout code find controls by them, so the values never change; one window's ids may repeat
// another's.
namespace ControlIds {

constexpr int kOk = 1;
constexpr int kCancel = 2;

// The main frame's bars, panes and helper windows.
namespace Frame {
constexpr int kToolBar = 0xE800;
constexpr int kStatusBar = 0xE801;
constexpr int kMenuBar = 0xE806;
constexpr int kMainSplitter = 0xE900;
constexpr int kTaskPane = 560;
constexpr int kProcessingDlg = 179;
constexpr int kSplash = 190;
} // namespace Frame

namespace About {
constexpr int kSales = 1093;
constexpr int kHomePage = 1095;
constexpr int kSupport = 1096;
constexpr int kPicture = 1101;
constexpr int kInfo = 1053;
} // namespace About

namespace BodyPreview {
constexpr int kDialog = 175;
constexpr int kText = 1042;
constexpr int kBrowser = 1047;
constexpr int kRichText = 1048;
constexpr int kInfoBar = 3010;
} // namespace BodyPreview

namespace FolderNavigator {
constexpr int kNavigator = 219;
constexpr int kCalendar = 1034;
constexpr int kContacts = 1035;
constexpr int kTask = 1036;
constexpr int kJournal = 1037;
constexpr int kNotes = 1064;
constexpr int kList = 1046;
constexpr int kUpDown = 1066;
constexpr int kEmpty = 1089;
} // namespace FolderNavigator

namespace FolderView {
constexpr int kCaption = 3033;
constexpr int kTree = 4101;
} // namespace FolderView

namespace ListView {
constexpr int kGrid = 400;
constexpr int kAnimation = 500;
constexpr int kCardGrid = 500;
constexpr int kPlanner = 600;
constexpr int kCaption = 1030;
constexpr int kToolBar = 0xE800;
} // namespace ListView

namespace MailPreview {
constexpr int kAttachments = 1;
constexpr int kTextPane = 1;
constexpr int kTabs = 100;
constexpr int kInfoBar = 3020;
} // namespace MailPreview

namespace Processing {
constexpr int kCancel = ControlIds::kCancel;
constexpr int kLine1 = 1053;
constexpr int kAnimation = 1054;
constexpr int kProgress = 1055;
constexpr int kLine2 = 1056;
constexpr int kLine3 = 1057;
} // namespace Processing

// The file-selection wizard and its pages.
namespace PropSheet {
constexpr int kCancel = ControlIds::kCancel;
constexpr int kHelpLink = 1071;
constexpr int kFinish = 12325;
} // namespace PropSheet

namespace FirstPage {
constexpr int kDialog = 184;
constexpr int kQuickScan = 1058;
constexpr int kRawScan = 1059;
constexpr int kAdvanceScan = 1060;
constexpr int kHeader = 1069;
constexpr int kLabel1071 = 1071;
constexpr int kLabel1072 = 1072;
constexpr int kLabel1073 = 1073;
constexpr int kQuickScanLabel = 1083;
constexpr int kText = 1113;
} // namespace FirstPage

namespace SelectFile {
constexpr int kDialog = 162;
constexpr int kBrowse = 1034;
constexpr int kBrowseLog = 1035;
constexpr int kBrowseStm = 1036;
constexpr int kBrowseTemp = 1037;
constexpr int kFiles = 1046;
constexpr int kCheck1052 = 1052;
constexpr int kSource = 1053;
constexpr int kSingle = 1060;
constexpr int kBrowseHint = 1062;
constexpr int kBrowseEdit = 1063;
constexpr int kSearch = 1064;
constexpr int kHelpLink = 1065;
constexpr int kMultiple = 1067;
constexpr int kTempHint = 1077;
constexpr int kOlmPath = 1079;
constexpr int kLogPath = 1080;
constexpr int kStmPath = 1081;
constexpr int kTempPath = 1082;
constexpr int kCheck1084 = 1084;
constexpr int kOk = 1098;
constexpr int kCancel = 1099;
constexpr int kSnapshot = 1108;
constexpr int kHeader = 1114;
constexpr int kAddFiles = 1115;
constexpr int kRemoveFiles = 1116;
} // namespace SelectFile

namespace SearchFiles {
constexpr int kDialog = 192;
constexpr int kOk = 1034;
constexpr int kCancel = 1035;
constexpr int kSearch = 1036;
constexpr int kBrowse = 1037;
constexpr int kFolder = 1042;
constexpr int kBrowseEdit = 1043;
constexpr int kFiles = 1046;
constexpr int kStatus = 1053;
constexpr int kAnimation = 1054;
constexpr int kBusyBar = 1055;
} // namespace SearchFiles

namespace Settings {
constexpr int kAskVersion = 1052;
constexpr int kContentUnchecked = 1084;
constexpr int kAllItemTypes = 1085;
constexpr int kAllPagesCorrupted = 1086;
constexpr int kFromMessageTable = 1087;
} // namespace Settings

namespace UnparsedFiles {
constexpr int kDialog = 289;
constexpr int kList = 1046;
} // namespace UnparsedFiles

// Find, its analysis page and the window of a found message.
namespace FindMessage {
constexpr int kDialog = 245;
constexpr int kResultGrid = 500;
constexpr int kFindNow = 1034;
constexpr int kStop = 1035;
constexpr int kNewSearch = 1036;
constexpr int kFrom = 1042;
constexpr int kTo = 1043;
constexpr int kSubject = 1049;
constexpr int kAttachments = 1052;
constexpr int kAnimation = 1054;
constexpr int kAnalyseGroup = 1076;
constexpr int kFlagged = 1084;
constexpr int kBefore = 1085;
constexpr int kAfter = 1086;
constexpr int kTree = 1088;
constexpr int kBeforeDate = 1104;
constexpr int kAfterDate = 1106;
} // namespace FindMessage

namespace Analyse {
constexpr int kPage = 292;
constexpr int kChart = 500;
constexpr int kGrid = 500;
constexpr int kAnalyse = 1034;
constexpr int kProgress = 1055;
} // namespace Analyse

namespace FoundMessage {
constexpr int kWindow = 249;
constexpr int kView = 220;
} // namespace FoundMessage

namespace GhostscriptInfo {
constexpr int kLink = 1034;
} // namespace GhostscriptInfo

} // namespace ControlIds
