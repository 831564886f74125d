#pragma once

#include <QTextEdit>

// A read-only rich-text control for message bodies.
class CRichBodyCtrl : public QTextEdit
{
    Q_OBJECT

public:
    explicit CRichBodyCtrl(QWidget* parent = nullptr);
};
