/*
 * Builds a dock pane holding a scroll area whose content is one vertical layout ending in a
 * stretch. AddGroup inserts a framed group with a bold header and its own task column above that
 * stretch, records it and returns its index. AddTask then adds a tool button for an action to the
 * group with that index. GroupName and Tasks read a group back by index and return empty values
 * for an index out of range.
 */
#include "CTaskPane.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

CTaskPane::CTaskPane(const QString& title, QWidget* parent) : QDockWidget(title, parent)
{
    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(area);
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(6, 6, 6, 6);
    m_content->setSpacing(8);
    // The stretch must stay the last item, since AddGroup inserts at count() - 1: with one group
    // present the count is 2, so the next group lands at index 1, still above the stretch.
    m_content->addStretch(1);
    area->setWidget(content);
    setWidget(area);
}

int CTaskPane::AddGroup(const QString& name)
{
    auto* frame = new QFrame(m_content->parentWidget());
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    frame->setBackgroundRole(QPalette::Base);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(0);

    auto* header = new QLabel(name, frame);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Button);
    header->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(header);

    auto* tasks = new QVBoxLayout;
    tasks->setContentsMargins(4, 4, 4, 0);
    tasks->setSpacing(0);
    layout->addLayout(tasks);

    // Before the closing stretch, so groups stack from the top.
    m_content->insertWidget(m_content->count() - 1, frame);
    // Groups are only appended, never removed, so the returned index matches the position in
    // m_groups; the first group gets 0.
    m_groups.append({name, tasks, {}});
    return static_cast<int>(m_groups.size() - 1);
}

QToolButton* CTaskPane::AddTask(int group, QAction* command)
{
    // An index out of range adds nothing and returns null.
    if (group < 0 || group >= m_groups.size())
        return nullptr;
    Group& target = m_groups[group];
    // The layout's parent widget is the group's frame, so the button lives inside that frame.
    auto* button = new QToolButton(target.tasks->parentWidget());
    // With a default action, the button takes the action's text, icon and enabled state and
    // triggers it when clicked.
    button->setDefaultAction(command);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCursor(Qt::PointingHandCursor);
    target.tasks->addWidget(button);
    target.buttons.append(button);
    return button;
}

QString CTaskPane::GroupName(int group) const
{
    return group >= 0 && group < m_groups.size() ? m_groups.at(group).name : QString();
}

QList<QToolButton*> CTaskPane::Tasks(int group) const
{
    return group >= 0 && group < m_groups.size() ? m_groups.at(group).buttons : QList<QToolButton*>();
}
