/*
 * Offers one checkbox for each toolbar action captured at construction, plus a text-labels toggle.
 * Each checkbox toggle rebuilds the toolbar from the captured list, so actions can be removed and
 * restored in their first order.
 */
#include "CCustomizeDlg.h"

#include "WindowCaption.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QToolBar>
#include <QVBoxLayout>

CCustomizeDlg::CCustomizeDlg(QToolBar* toolBar, QWidget* parent) : QDialog(parent), m_toolBar(toolBar)
{
    setWindowTitle(QStringLiteral("Customize"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QGroupBox(QStringLiteral("Toolbar buttons"), this);
    auto* buttonsLayout = new QVBoxLayout(buttons);
    const auto actions = toolBar->actions();
    for (QAction* action : actions) {
        auto* box = new QCheckBox(action->iconText(), buttons);
        box->setObjectName(action->iconText());
        // Every box starts checked because every captured action is on the toolbar at this point.
        box->setChecked(true);
        connect(box, &QCheckBox::toggled, this, &CCustomizeDlg::RebuildToolBar);
        buttonsLayout->addWidget(box);
        m_buttons.append({action, box});
    }
    layout->addWidget(buttons);

    auto* labels = new QCheckBox(QStringLiteral("Show text labels"), this);
    labels->setChecked(toolBar->toolButtonStyle() == Qt::ToolButtonTextBesideIcon);
    // The toolbar is the connection's context, so the connection ends if the toolbar is destroyed
    // first.
    connect(labels, &QCheckBox::toggled, toolBar, [toolBar](bool on) {
        toolBar->setToolButtonStyle(on ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    });
    layout->addWidget(labels);

    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(close);
    KeepRoomForCaption(this);
}

// The chosen buttons, in their original order.
void CCustomizeDlg::RebuildToolBar()
{
    // QPointer turns null if the toolbar was destroyed while the dialog stayed open.
    if (m_toolBar.isNull())
        return;
    // Clearing and re-adding, rather than removing one action, keeps the order of m_buttons
    // whatever order the boxes were toggled in.
    m_toolBar->clear();
    for (const auto& [action, box] : m_buttons) {
        if (box->isChecked())
            m_toolBar->addAction(action);
    }
}
