/*
 * Builds the lower right pane as a tab widget with its tabs along the bottom and one tab, "Simple
 * View", which holds a text browser that shows the start page from the resources.
 */
#include "CQuensoMailPreviewViewEX.h"

#include "ControlId.h"

#include <QTextBrowser>
#include <QUrl>

CQuensoMailPreviewViewEX::CQuensoMailPreviewViewEX(QWidget* parent) : QTabWidget(parent)
{
    setMinimumSize(1, 1);
    setTabPosition(QTabWidget::South);
    // A plain text browser fetches nothing from outside the resources.
    m_pStartPage = new QTextBrowser(this);
    m_pStartPage->setObjectName(QStringLiteral("m_pStartPage"));
    // Clicking a link on the start page does not make the browser follow it.
    m_pStartPage->setOpenLinks(false);
    m_pStartPage->setSource(QUrl(QStringLiteral("qrc:/pages/start.html")));
    const int tab = addTab(m_pStartPage, QStringLiteral("Simple View"));
    // The id is set on the page that addTab placed at the returned index.
    SetControlId(widget(tab), 100);
    setCurrentIndex(0);
}
