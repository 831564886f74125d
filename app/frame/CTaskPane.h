#pragma once

#include <QDockWidget>
#include <QList>

class QAction;
class QToolButton;
class QVBoxLayout;

// A dockable pane of task groups: each group has a title and a column of tasks, each task
// a command shown with its icon and text.
class CTaskPane : public QDockWidget
{
    Q_OBJECT

public:
    CTaskPane(const QString& title, QWidget* parent);

    int AddGroup(const QString& name);
    QToolButton* AddTask(int group, QAction* command);

    int GroupCount() const { return static_cast<int>(m_groups.size()); }
    QString GroupName(int group) const;
    QList<QToolButton*> Tasks(int group) const;

private:
    struct Group
    {
        QString name;
        QVBoxLayout* tasks = nullptr;
        QList<QToolButton*> buttons;
    };

    QVBoxLayout* m_content;
    QList<Group> m_groups;
};
