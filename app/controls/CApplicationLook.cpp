/*
 * Maps look command ids to a Qt style and a palette. Ids found in the table get a built-in style
 * by name and a palette made from four colours. Other ids in the look range get the program's own
 * Mirel2007 style and that style's standard palette. Apply installs both on the whole application.
 */
#include "CApplicationLook.h"

#include "CMirelBCGPVisualManager2007.h"

#include <QApplication>
#include <QStyleFactory>

namespace {

struct LookEntry
{
    int commandId;
    const char* styleName;
    QRgb window;
    QRgb button;
    QRgb highlight;
    QRgb highlightedText;
};

// Classic grey, flat, blue, beige, light and lavender looks; the rest of the range is the
// program's own look.
constexpr LookEntry kLooks[] = {
    {LookIds::kClassic, "Windows", qRgb(212, 208, 200), qRgb(212, 208, 200), qRgb(10, 36, 106), qRgb(255, 255, 255)},
    {LookIds::kFlat, "Fusion", qRgb(239, 237, 232), qRgb(246, 245, 242), qRgb(182, 189, 210), qRgb(0, 0, 0)},
    {LookIds::kBlue, "Fusion", qRgb(221, 236, 254), qRgb(195, 218, 249), qRgb(255, 238, 194), qRgb(0, 0, 0)},
    {LookIds::kBeige, "Windows", qRgb(236, 233, 216), qRgb(236, 233, 216), qRgb(49, 106, 197), qRgb(255, 255, 255)},
    {LookIds::kLight, "Fusion", qRgb(238, 237, 229), qRgb(245, 244, 238), qRgb(193, 210, 238), qRgb(0, 0, 0)},
    {LookIds::kLavender, "Fusion", qRgb(233, 236, 250), qRgb(214, 219, 233), qRgb(193, 210, 238), qRgb(0, 0, 0)},
};

const LookEntry* FindLook(int commandId)
{
    for (const LookEntry& look : kLooks) {
        if (look.commandId == commandId)
            return &look;
    }
    return nullptr;
}

QPalette PaletteOf(const LookEntry& look)
{
    // This QPalette constructor works out the remaining colour roles from the button and window
    // colours; the roles set after it override what it derived.
    QPalette palette(QColor::fromRgb(look.button), QColor::fromRgb(look.window));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, QColor::fromRgb(look.highlight));
    palette.setColor(QPalette::HighlightedText, QColor::fromRgb(look.highlightedText));
    return palette;
}

} // namespace

bool CApplicationLook::IsLookCommand(int commandId)
{
    // The range test runs before the table lookup, so ids outside the range are ignored rather
    // than given the program's own look.
    return commandId >= kFirstCommand && commandId <= kLastCommand;
}

QString CApplicationLook::StyleName(int commandId)
{
    const LookEntry* look = FindLook(commandId);
    // Any id without a table entry, even one outside the look range, reports "Mirel2007".
    return look != nullptr ? QString::fromLatin1(look->styleName) : QStringLiteral("Mirel2007");
}

QPalette CApplicationLook::Palette(int commandId)
{
    const LookEntry* look = FindLook(commandId);
    return look != nullptr ? PaletteOf(*look) : CMirelBCGPVisualManager2007().standardPalette();
}

void CApplicationLook::Apply(int commandId)
{
    if (!IsLookCommand(commandId))
        return;
    const LookEntry* look = FindLook(commandId);
    // QStyleFactory::create returns null for a style name this Qt build does not know, and then
    // the look is left unchanged.
    QStyle* style = look != nullptr ? QStyleFactory::create(QString::fromLatin1(look->styleName))
                                    : new CMirelBCGPVisualManager2007();
    if (style == nullptr)
        return;
    // The style's object name is the name StyleName reports, so that name can be read back from
    // the style later.
    style->setObjectName(StyleName(commandId));
    // The application owns the style from here on and deletes the one it replaces.
    QApplication::setStyle(style);
    // The palette is set after the style, so the look's colours replace the style's own.
    QApplication::setPalette(Palette(commandId));
}
