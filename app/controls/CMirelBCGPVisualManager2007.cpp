#include "CMirelBCGPVisualManager2007.h"

#include <QStyleFactory>

CMirelBCGPVisualManager2007::CMirelBCGPVisualManager2007()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("Mirel2007"));
}

QPalette CMirelBCGPVisualManager2007::standardPalette() const
{
    QPalette palette(QColor(221, 225, 231));
    palette.setColor(QPalette::Window, QColor(221, 225, 231));
    palette.setColor(QPalette::Button, QColor(232, 235, 240));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(243, 245, 248));
    palette.setColor(QPalette::Highlight, QColor(251, 208, 107));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Link, QColor(21, 66, 139));
    palette.setColor(QPalette::LinkVisited, QColor(204, 102, 0));
    return palette;
}
