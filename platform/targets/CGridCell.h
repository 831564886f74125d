#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// A cell colour as 0xAARRGGBB, the layout of a QRgb, so a widget can take it as it stands.
using GridColor = quint32;

constexpr GridColor GridRgb(int red, int green, int blue)
{
    return 0xFF000000u | (GridColor(red & 0xFF) << 16) | (GridColor(green & 0xFF) << 8) | GridColor(blue & 0xFF);
}

// One cell of a grid row: a shown text or a hidden value that displays nothing, an image
// index and a background colour.
class CGridCell
{
public:
    static constexpr int kNoImage = -1;

    virtual ~CGridCell() = default;

    // The text the cell shows; replaces a hidden value.
    void SetValue(const QString& text);
    // A number kept for the program that shows nothing; replaces a text.
    void SetHiddenValue(quint64 value);
    // A text shown in the cell that keeps its hidden value.
    void SetShownText(const QString& text) { m_text = text; }
    void SetImage(int image);
    void SetBackgroundColor(GridColor color);

    // The text as shown: empty for a hidden value.
    const QString& Text() const { return m_text; }
    std::optional<quint64> HiddenValue() const { return m_hidden; }
    int Image() const { return m_image; }
    std::optional<GridColor> BackgroundColor() const { return m_background; }

private:
    QString m_text;
    std::optional<quint64> m_hidden;
    int m_image = kNoImage;
    std::optional<GridColor> m_background;
};
