#pragma once

#include "CLabelTarget.h"

#include <QLabel>

// A text line that the engine can write to as its status label.
class CStaticText : public QLabel, public CLabelTarget
{
    Q_OBJECT

public:
    using QLabel::QLabel;

    void SetText(const QString& text) override { setText(text); }
};
