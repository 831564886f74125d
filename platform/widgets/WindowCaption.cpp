#include "WindowCaption.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

namespace {

// The title bar's icon, its three buttons and their margins, in lines of the caption's font:
// ample for the common window managers.
constexpr int kBarDecorationLines = 8;

// The window system appends the program's name unless the caption already ends with it.
QString ShownCaption(const QString& caption)
{
    const QString program = QGuiApplication::applicationDisplayName();
    if (program.isEmpty() || caption.endsWith(program))
        return caption;
    return caption + QStringLiteral(" \u2014 ") + program;
}

} // namespace

int CaptionRoomWidth(const QString& caption)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(ShownCaption(caption)) + kBarDecorationLines * metrics.height();
}

void KeepRoomForCaption(QWidget* window)
{
    const int width = CaptionRoomWidth(window->windowTitle());
    if (window->minimumWidth() < width)
        window->setMinimumWidth(qMin(width, window->maximumWidth()));
}
