#pragma once

#include "CProgressTarget.h"

#include <QProgressBar>

// A 0-100 progress bar that the engine can set as its progress target.
class CProgressBar : public QProgressBar, public CProgressTarget
{
    Q_OBJECT

public:
    explicit CProgressBar(QWidget* parent = nullptr);

    // Positions outside 0-100 are clamped.
    void SetPos(int percent) override;
};
