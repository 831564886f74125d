/*
 * The wizard's information page: a white page with a header image and a plain-text description.
 * Its scan-mode radio buttons and their labels are built but hidden, and quick scan is checked on
 * init. OnWizardFinish turns the checked button into m_nScanMode, and clicks on the scan labels
 * are handled in eventFilter.
 */
#include "CDlgFirstPageSelection.h"

#include "CDialogUnits.h"
#include "CMirelPropSheet.h"
#include "CResourceIcons.h"
#include "CWindowMessageEvent.h"
#include "DialogControls.h"
#include "WindowMessages.h"

#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>

namespace {

constexpr int kScanHelpTopic = 2005;

} // namespace

CDlgFirstPageSelection::CDlgFirstPageSelection(QWidget* parent) : CMirelPropPage(parent)
{
    // Auto-fill with a palette whose window role is white paints the page background white instead
    // of the style's colour.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    m_wndHeader = MakeDialogControl<QLabel>(this, "m_wndHeader", ControlIds::FirstPage::kHeader);
    m_wndText = MakeDialogControl<QLabel>(this, "m_wndText", ControlIds::FirstPage::kText);
    m_btnQuickScan = MakeDialogControl<QRadioButton>(this, "m_btnQuickScan", ControlIds::FirstPage::kQuickScan);
    m_btnRawScan = MakeDialogControl<QRadioButton>(this, "m_btnRawScan", ControlIds::FirstPage::kRawScan,
                                                   QStringLiteral("Raw Scan Mode"));
    m_btnAdvanceScan = MakeDialogControl<QRadioButton>(this, "m_btnAdvanceScan", ControlIds::FirstPage::kAdvanceScan,
                                                       QStringLiteral("2. Advance Scan (This mode is slow)  "));
    m_lblQuickScan = MakeDialogControl<QLabel>(this, "m_lblQuickScan", ControlIds::FirstPage::kQuickScanLabel,
                                               QStringLiteral("1. Quick Scan Mode "));
    m_lbl1071 = MakeDialogControl<QLabel>(this, "m_lbl1071", ControlIds::FirstPage::kLabel1071);
    m_lbl1072 = MakeDialogControl<QLabel>(this, "m_lbl1072", ControlIds::FirstPage::kLabel1072);
    m_lbl1073 = MakeDialogControl<QLabel>(this, "m_lbl1073", ControlIds::FirstPage::kLabel1073);
    // All scan-mode controls start hidden; Layout places only the header and the text.
    for (QWidget* hidden : std::initializer_list<QWidget*>{m_btnQuickScan, m_btnRawScan, m_btnAdvanceScan,
                                                           m_lblQuickScan, m_lbl1071, m_lbl1072, m_lbl1073})
        hidden->hide();
    // Labels take no clicks of their own, so the page filters their events and acts on a release.
    for (QLabel* clickable : {m_lblQuickScan, m_lbl1071, m_lbl1072, m_lbl1073})
        clickable->installEventFilter(this);
    m_wndText->setWordWrap(true);
    m_wndText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_wndText->setTextFormat(Qt::PlainText);
    Layout();
}

void CDlgFirstPageSelection::Layout()
{
    const CDialogUnits units(font());
    // The fixed page size and geometry are in dialog units from the page font; the hidden controls
    // get no geometry here.
    setFixedSize(units.X(454), units.Y(208));
    m_wndHeader->setGeometry(units.Rect(0, 0, 454, 42));
    m_wndText->setGeometry(units.Rect(14, 66, 414, 124));
}

QString CDlgFirstPageSelection::Description()
{
    // Lines are separated with CR LF and each bullet is followed by a tab; the plain-text format
    // shows the text exactly as given.
    return QStringLiteral("Dravik OLM Viewer is a simple utility to view the OLM file data without having MS Outlook.  "
                          "It scans healthy as well as corrupted OLM files.\r\n\r\n"
                          "Software key features are as follows:\r\n"
                          "\u2022\tOpens OLM files without using MS Outlook\r\n"
                          "\u2022\tWorks with healthy as well as corrupted OLM files\r\n"
                          "\u2022\tPermits printing and copying of HTML emails");
}

void CDlgFirstPageSelection::OnInitDialog()
{
    // The header picture is rendered at the label's current size times the device pixel ratio, so
    // it relies on the geometry Layout set, and is then stretched to fill the label.
    m_wndHeader->setPixmap(CResourceIcons::Named(QStringLiteral(":/images/information-header.svg"))
                               .pixmap(m_wndHeader->size(), devicePixelRatioF()));
    m_wndHeader->setScaledContents(true);
    // Quick scan is the default, so m_nScanMode stays 0 unless another button gets checked.
    m_btnQuickScan->setChecked(true);
    QFont bold = font();
    bold.setBold(true);
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_btnQuickScan, m_btnRawScan, m_btnAdvanceScan, m_lblQuickScan})
        control->setFont(bold);
    if (CMirelPropSheet* sheet = Sheet())
        sheet->setWindowTitle(QStringLiteral("Information"));
    m_wndText->setText(Description());
}

void CDlgFirstPageSelection::OnSetActive()
{
    // The title is set on every activation as well as at init, so it is right whenever the page is
    // shown again.
    SetWizardButtons(5);
    if (CMirelPropSheet* sheet = Sheet())
        sheet->setWindowTitle(QStringLiteral("Information"));
}

bool CDlgFirstPageSelection::OnWizardFinish()
{
    // Tested in this order; the last checked one wins.
    if (m_btnQuickScan->isChecked())
        m_nScanMode = 0;
    if (m_btnRawScan->isChecked())
        m_nScanMode = 2;
    if (m_btnAdvanceScan->isChecked())
        m_nScanMode = 1;
    return true;
}

bool CDlgFirstPageSelection::eventFilter(QObject* watched, QEvent* event)
{
    // Only a button release counts, and a handled release is consumed so the label itself sees
    // nothing.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_lblQuickScan) {
            // The other two buttons are unchecked explicitly rather than left to radio
            // exclusivity.
            m_btnQuickScan->setChecked(true);
            m_btnRawScan->setChecked(false);
            m_btnAdvanceScan->setChecked(false);
            return true;
        }
        if (watched == m_lbl1071 || watched == m_lbl1072 || watched == m_lbl1073) {
            // The help request goes as a window message to the main window found from this page's
            // top-level window, with kScanHelpTopic as its first argument.
            SendWindowMessage(CMirelPropSheet::MainWindow(window()), WM_SHOW_HELP_TOPIC, kScanHelpTopic, 0);
            return true;
        }
    }
    return CMirelPropPage::eventFilter(watched, event);
}
