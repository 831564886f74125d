#pragma once

#include <QRect>

class QFont;

// Converts dialog units to pixels for a font: a horizontal unit is a quarter of the font's
// average character width, a vertical one an eighth of its height.
class CDialogUnits
{
public:
    explicit CDialogUnits(const QFont& font);

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;

private:
    int m_baseX;
    int m_baseY;
};
