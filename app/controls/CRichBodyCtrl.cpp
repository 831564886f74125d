/*
 * A read-only text box that shows rich text.
 */
#include "CRichBodyCtrl.h"

CRichBodyCtrl::CRichBodyCtrl(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(true);
}
