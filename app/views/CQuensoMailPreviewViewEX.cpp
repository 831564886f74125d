/*
 * Wraps one CQuensoMailPreviewView in a QTabWidget with its tabs at the bottom and publishes it
 * through g_pPreviewView; the destructor clears that pointer only while it still points at this
 * preview.
 */
#include "CQuensoMailPreviewViewEX.h"

#include "CMainFrame.h"
#include "CQuensoMailPreviewView.h"
#include "ControlId.h"

CQuensoMailPreviewViewEX::CQuensoMailPreviewViewEX(QWidget* parent)
    : QTabWidget(parent), m_pPreview(new CQuensoMailPreviewView(this))
{
    setMinimumSize(1, 1);
    setTabPosition(QTabWidget::South);
    m_pPreview->setObjectName(QStringLiteral("m_pPreview"));
    const int tab = addTab(m_pPreview, QStringLiteral("Simple View"));
    SetControlId(widget(tab), kTabId);
    setCurrentIndex(0);
    g_pPreviewView = m_pPreview;
}

CQuensoMailPreviewViewEX::~CQuensoMailPreviewViewEX()
{
    if (g_pPreviewView == m_pPreview)
        g_pPreviewView = nullptr;
}
