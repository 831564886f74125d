#pragma once

#include "ControlIds.h"

#include <QBasicTimer>
#include <QDialog>
#include <QPointer>

class CBusyAnimation;
class CLabelTarget;
class CProgressBar;
class CProgressTarget;
class CStaticText;
class QPushButton;

// The modeless "Processing..." window shown while an archive is opened: an animation, three
// text lines, a progress bar the engine moves, and a Cancel that asks, then tells the owner
// to stop. It never closes itself on Cancel: the owner hides it when the work has ended.
class CProcessingDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTimerPeriodMs = 1000;
    static constexpr int kCancelId = ControlIds::Processing::kCancel;

    explicit CProcessingDlg(QWidget* owner);

    // Cancel, from the button, Escape or the window's close box.
    void OnCancel();
    // Once a second: a window shown without the keep-visible flag hides itself.
    void OnTimer();

    // What the engine writes to.
    CLabelTarget* StatusLabel() const;
    CProgressTarget* ProgressTarget() const;

    CStaticText* m_wndLine3;
    CStaticText* m_wndLine2;
    CStaticText* m_wndLine1;
    CProgressBar* m_progress;
    CBusyAnimation* m_animation;
    QPushButton* m_btnCancel;
    QPointer<QObject> m_pOwner;
    unsigned char m_bKeepVisible = 0;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Layout();

    QBasicTimer m_timer;
};
