#pragma once

#include "CLabelTarget.h"
#include "ShownText.h"

#include <QLabel>

// A text line that the engine can write to as its status label. The engine's lines carry item
// subjects, which are cut as ShownText cuts them.
class CStaticText : public QLabel, public CLabelTarget
{
    Q_OBJECT

public:
    using QLabel::QLabel;

    void SetText(const QString& text) override { setText(ShownText(text)); }
};
