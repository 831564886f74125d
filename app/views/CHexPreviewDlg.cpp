/*
 * Hosts a single CHexView that fills the widget with no margins around it.
 */
#include "CHexPreviewDlg.h"

#include "CHexView.h"

#include <QVBoxLayout>

CHexPreviewDlg::CHexPreviewDlg(QWidget* parent) : QWidget(parent), m_hexView(new CHexView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_hexView);
}
