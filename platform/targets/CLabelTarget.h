#pragma once

#include <QString>

// A text label, such as the "Processing..." dialog's status line.
class CLabelTarget
{
public:
    virtual ~CLabelTarget() = default;
    virtual void SetText(const QString& text) = 0;
};
