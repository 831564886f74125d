/*
 * Shows one found message in a resizable top-level window whose whole content is a preview view.
 * The constructor sizes the window in dialog units of its font and creates the view. resizeEvent
 * keeps the view covering the window. closeEvent deletes the view, after which the guarded pointer
 * reads null and later resizes leave it alone.
 */
#include "CFoundMessageWnd.h"

#include "CDialogUnits.h"
#include "CQuensoMailPreviewView.h"
#include "ControlId.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>

CFoundMessageWnd::CFoundMessageWnd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CFoundMessageWnd"));
    SetControlId(this, ControlIds::FoundMessage::kWindow);
    setWindowTitle(QStringLiteral("Dialog"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    const CDialogUnits units(font());
    // Dialog units scale with the font, so a larger system font gives a larger window.
    resize(units.X(kWidthDlu), units.Y(kHeightDlu));
    CreatePreviewView(QStringLiteral("Simple"));
}

CFoundMessageWnd::~CFoundMessageWnd() = default;

// Returns 1 on every call; the view is kept only through m_pView.
int CFoundMessageWnd::CreatePreviewView(const QString& windowName)
{
    auto* view = new CQuensoMailPreviewView(this);
    view->setObjectName(windowName);
    SetControlId(view, kViewId);
    view->setGeometry(0, 0, width(), height());
    view->show();
    m_pView = view;
    return 1;
}

void CFoundMessageWnd::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_pView != nullptr)
        m_pView->setGeometry(0, 0, event->size().width(), event->size().height());
}

void CFoundMessageWnd::closeEvent(QCloseEvent* event)
{
    delete m_pView.data();
    QDialog::closeEvent(event);
}

// Neither key closes the window or presses a button.
void CFoundMessageWnd::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
