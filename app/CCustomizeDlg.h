#pragma once

#include <QDialog>
#include <QPointer>

class QToolBar;

// Lets the user choose which buttons a toolbar shows and whether they carry their labels.
class CCustomizeDlg : public QDialog
{
    Q_OBJECT

public:
    CCustomizeDlg(QToolBar* toolBar, QWidget* parent);

private:
    QPointer<QToolBar> m_toolBar;
};
