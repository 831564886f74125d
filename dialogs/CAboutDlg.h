#pragma once

#include <QDialog>

class CLinkButton;
class QLabel;
class QPushButton;

// The About box: the product, its version and maker, and links to its home page and to
// the sales and support addresses.
class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent);

    static QString TitleText();
    static QString InfoText();

    QLabel* m_picture;
    QLabel* m_wndInfo;
    CLinkButton* m_linkHomePage;
    CLinkButton* m_linkSales;
    CLinkButton* m_linkSupport;
    QPushButton* m_btnOk;
};
