#pragma once

#include <QPlainTextEdit>

// A plain multi-line text box.
class CMdcText : public QPlainTextEdit
{
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;
};
