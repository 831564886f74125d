/*
 * Builds and runs the modeless processing window. The constructor makes the controls, places them
 * in dialog units and starts a one-second timer that runs for the window's whole life. Every way
 * of dismissing the window (the Cancel button, Escape through reject, or the close box) ends in
 * OnCancel. OnCancel only asks the user and, on Yes, sends WM_STOP_PROCESS to the owner; the
 * window itself stays up. Showing and hiding the window start and stop the animation.
 */
#include "CProcessingDlg.h"

#include "CBusyAnimation.h"
#include "CDialogUnits.h"
#include "CMessageBox.h"
#include "CProgressBar.h"
#include "CStaticText.h"
#include "CWindowMessageEvent.h"
#include "ControlId.h"
#include "WindowMessages.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTimerEvent>

namespace {

const QColor kBackground(238, 238, 244);

// Creates a child of parent, names it, tags it with the given id through SetControlId and returns
// the typed pointer for the member.
template <typename T>
T* MakeControl(QWidget* parent, const char* name, int id)
{
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    SetControlId(control, id);
    return control;
}

} // namespace

CProcessingDlg::CProcessingDlg(QWidget* owner) : QDialog(owner), m_pOwner(owner)
{
    setWindowTitle(QStringLiteral("Processing..."));
    setModal(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBackground);
    setPalette(palette);
    setAutoFillBackground(true);

    m_wndLine3 = MakeControl<CStaticText>(this, "m_wndLine3", ControlIds::Processing::kLine3);
    m_wndLine2 = MakeControl<CStaticText>(this, "m_wndLine2", ControlIds::Processing::kLine2);
    m_wndLine1 = MakeControl<CStaticText>(this, "m_wndLine1", ControlIds::Processing::kLine1);
    m_progress = MakeControl<CProgressBar>(this, "m_progress", ControlIds::Processing::kProgress);
    m_animation = MakeControl<CBusyAnimation>(this, "m_animation", ControlIds::Processing::kAnimation);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
    SetControlId(m_btnCancel, kCancelId);
    connect(m_btnCancel, &QPushButton::clicked, this, &CProcessingDlg::OnCancel);
    // The window appears while the user works in the main window: it does not take the keyboard,
    // and where the window system activates it all the same, Space and Enter still never press
    // Cancel. Escape and the mouse do.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_btnCancel->setAutoDefault(false);
    m_btnCancel->setFocusPolicy(Qt::NoFocus);
    for (CStaticText* line : {m_wndLine1, m_wndLine2, m_wndLine3})
        line->setWordWrap(true);
    Layout();
    // The timer starts here and is never stopped, so OnTimer fires every kTimerPeriodMs (1000 ms)
    // whether the window is shown or not.
    m_timer.start(kTimerPeriodMs, this);
}

void CProcessingDlg::Layout()
{
    const CDialogUnits units(font());
    setFixedSize(units.X(266), units.Y(175));
    m_wndLine3->setGeometry(units.Rect(7, 111, 252, 20));
    m_wndLine2->setGeometry(units.Rect(7, 92, 252, 16));
    m_wndLine1->setGeometry(units.Rect(7, 70, 252, 12));
    m_progress->setGeometry(units.Rect(7, 133, 252, 12));
    m_animation->setGeometry(units.Rect(0, 17, 266, 40));
    m_btnCancel->setGeometry(units.Rect(107, 152, 50, 14));
}

CLabelTarget* CProcessingDlg::StatusLabel() const
{
    return m_wndLine2;
}

CProgressTarget* CProcessingDlg::ProgressTarget() const
{
    return m_progress;
}

void CProcessingDlg::OnCancel()
{
    const auto answer = CMessageBox::Show(this, QStringLiteral("Do you really want to stop current process?"),
                                          CMessageBox::Buttons::YesNo, CMessageBox::Icon::Question);
    // A No leaves everything as it was, and a Yes only posts the stop request. Hiding the window
    // is left to whoever handles that message.
    if (answer == CMessageBox::Answer::Yes)
        SendWindowMessage(m_pOwner, WM_STOP_PROCESS, 0, 0);
}

void CProcessingDlg::OnTimer()
{
    // Because the timer never stops, a show without m_bKeepVisible set is undone at the next tick,
    // within a second.
    if (m_bKeepVisible == 0)
        hide();
    QPalette palette = m_wndLine3->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    m_wndLine3->setPalette(palette);
    m_wndLine3->update();
}

void CProcessingDlg::reject()
{
    // QDialog's Escape handling calls reject; routing it to OnCancel keeps the window from
    // closing.
    OnCancel();
}

void CProcessingDlg::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open; the close box only asks about stopping.
    event->ignore();
    OnCancel();
}

void CProcessingDlg::timerEvent(QTimerEvent* event)
{
    // Only this window's own timer drives OnTimer; other timers go to QDialog.
    if (event->timerId() == m_timer.timerId())
        OnTimer();
    else
        QDialog::timerEvent(event);
}

void CProcessingDlg::showEvent(QShowEvent* event)
{
    // The animation runs only while the window is visible, so the hides done by OnTimer stop it
    // too.
    m_animation->Play();
    QDialog::showEvent(event);
}

void CProcessingDlg::hideEvent(QHideEvent* event)
{
    m_animation->Stop();
    QDialog::hideEvent(event);
}
