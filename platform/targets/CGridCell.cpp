/*
 * A cell holds either a shown text or a hidden value: each of the two setters clears the other.
 */
#include "CGridCell.h"

void CGridCell::SetValue(const QString& text)
{
    m_text = text;
    m_hidden.reset();
}

void CGridCell::SetHiddenValue(quint64 value)
{
    m_text.clear();
    m_hidden = value;
}

void CGridCell::SetImage(int image)
{
    m_image = image;
}

void CGridCell::SetBackgroundColor(GridColor color)
{
    m_background = color;
}
