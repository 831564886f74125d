/*
 * Measures the font once and scales dialog units by the stored bases, truncating in integer
 * arithmetic.
 */
#include "CDialogUnits.h"

#include <QFontMetrics>

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Rounds the average width over the 52 letters: an advance of 364 gives 364/26 = 14, then
    // (14+1)/2 = 7.
    m_baseX = qMax(1, (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2);
    m_baseY = qMax(1, metrics.height());
}

int CDialogUnits::X(int units) const
{
    // With a base of 7, 10 units give 70/4 = 17 pixels.
    return units * m_baseX / 4;
}

int CDialogUnits::Y(int units) const
{
    return units * m_baseY / 8;
}

QRect CDialogUnits::Rect(int x, int y, int width, int height) const
{
    return {X(x), Y(y), X(width), Y(height)};
}
