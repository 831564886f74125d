/*
 * A textless 0 to 100 bar that clamps every position it is given.
 */
#include "CProgressBar.h"

CProgressBar::CProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

void CProgressBar::SetPos(int percent)
{
    setValue(qBound(0, percent, 100));
}
