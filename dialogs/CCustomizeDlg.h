#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QAction;
class QCheckBox;
class QToolBar;

// Lets the user choose which buttons a toolbar shows and whether they carry their labels.
// The commands themselves, and their menu entries, stay as they are.
class CCustomizeDlg : public QDialog
{
    Q_OBJECT

public:
    CCustomizeDlg(QToolBar* toolBar, QWidget* parent);

private:
    void RebuildToolBar();

    QPointer<QToolBar> m_toolBar;
    QList<QPair<QAction*, QCheckBox*>> m_buttons;
};
