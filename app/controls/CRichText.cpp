#include "CRichText.h"

#include "RtfToPlainText.h"

CRichText::CRichText(QWidget* parent) : QWidget(parent) {}

void CRichText::SetRichText(const QString& rtf)
{
    // RTF is 7-bit text; characters beyond it come as single bytes of the document's code page.
    m_strText = RtfToPlainText(rtf.toLatin1());
}
