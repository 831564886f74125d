/*
 * Builds the About box as a fixed-size grid: the application icon on the left, then the product
 * text, three link buttons and OK on the right. Its title and text come from ProductInfo through
 * two static helpers that need no dialog instance.
 */
#include "CAboutDlg.h"

#include "CDialogUnits.h"
#include "CLinkButton.h"
#include "CResourceIcons.h"
#include "ControlId.h"
#include "ControlIds.h"
#include "ProductInfo.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Each link is tagged with an object name and a control id. It carries a URL that may differ from
// its shown text, as the sales and support links do with mailto:.
CLinkButton* MakeLink(QWidget* parent, const char* name, int id, const QString& text, const QString& url)
{
    auto* link = new CLinkButton(text, parent);
    link->setObjectName(QString::fromLatin1(name));
    SetControlId(link, id);
    link->SetUrl(url);
    return link;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(TitleText());
    const CDialogUnits units(font());
    // The size is in dialog units scaled by the current font, so the box grows with a larger font.
    setFixedSize(units.X(279), units.Y(151));

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("m_picture"));
    SetControlId(m_picture, ControlIds::About::kPicture);
    m_picture->setPixmap(CResourceIcons::Application().pixmap(64, 64));
    m_picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_wndInfo = new QLabel(InfoText(), this);
    m_wndInfo->setObjectName(QStringLiteral("m_wndInfo"));
    SetControlId(m_wndInfo, ControlIds::About::kInfo);
    // Selectable by mouse only, so the version and addresses can be copied but not selected from
    // the keyboard.
    m_wndInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_wndInfo->setWordWrap(true);
    m_wndInfo->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    m_linkHomePage = MakeLink(this, "m_linkHomePage", ControlIds::About::kHomePage, QStringLiteral("Software Homepage"),
                              ProductInfo::HomePage());
    m_linkSales = MakeLink(this, "m_linkSales", ControlIds::About::kSales, ProductInfo::SalesAddress(),
                           QStringLiteral("mailto:") + ProductInfo::SalesAddress());
    m_linkSupport = MakeLink(this, "m_linkSupport", ControlIds::About::kSupport, ProductInfo::SupportAddress(),
                             QStringLiteral("mailto:") + ProductInfo::SupportAddress());

    m_btnOk = new QPushButton(QStringLiteral("OK"), this);
    m_btnOk->setObjectName(QStringLiteral("m_btnOk"));
    SetControlId(m_btnOk, ControlIds::kOk);
    m_btnOk->setDefault(true);
    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);
    // Enter is OK's, wherever the keyboard is; a link opens only when clicked or with Space.
    for (CLinkButton* link : {m_linkHomePage, m_linkSales, m_linkSupport})
        link->setAutoDefault(false);
    // Focus starts on OK rather than on the first link.
    m_btnOk->setFocus();

    auto* layout = new QGridLayout(this);
    // The picture spans rows 0 to 3 of column 0; OK sits alone in row 4 under the text column.
    layout->addWidget(m_picture, 0, 0, 4, 1);
    layout->addWidget(m_wndInfo, 0, 1);
    layout->addWidget(m_linkHomePage, 1, 1, Qt::AlignLeft);
    layout->addWidget(m_linkSales, 2, 1, Qt::AlignLeft);
    layout->addWidget(m_linkSupport, 3, 1, Qt::AlignLeft);
    layout->addWidget(m_btnOk, 4, 1, Qt::AlignRight);
    // Column 1 and row 0 take all spare space, so the info text grows while the links stay packed
    // beneath it and OK stays at the bottom right.
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(0, 1);
}

// No blank at the end: the window system appends the program's name after a blank of its own.
QString CAboutDlg::TitleText()
{
    return QStringLiteral("About ") + ProductInfo::ProductName() + QStringLiteral(" - Version ") +
           ProductInfo::Version();
}

QString CAboutDlg::InfoText()
{
    return ProductInfo::ProductName() + QLatin1Char('\n') + QStringLiteral("Version ") + ProductInfo::Version() +
           QLatin1Char('\n') + QStringLiteral("Copyright (C) ") + ProductInfo::CopyrightYear() + QLatin1Char(' ') +
           ProductInfo::Maker() + QStringLiteral(". All rights reserved.\n") + ProductInfo::HomePage() +
           QLatin1Char('\n') + ProductInfo::SupportAddress();
}
