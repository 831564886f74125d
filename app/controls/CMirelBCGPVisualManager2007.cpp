/*
 * Restyles the program over Fusion with a silver palette, and repaints only the horizontal headers
 * of report grids. Every other element goes to Fusion unchanged.
 */
#include "CMirelBCGPVisualManager2007.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionHeader>

CMirelBCGPVisualManager2007::CMirelBCGPVisualManager2007()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("Mirel2007"));
}

QPalette CMirelBCGPVisualManager2007::standardPalette() const
{
    // The constructor derives the shades of all roles from one colour; the lines after it override
    // the ones the theme sets itself.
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

bool CMirelBCGPVisualManager2007::IsReportGridCaption(const QWidget* widget)
{
    // A table's horizontal header counts when the widget holding it carries a true "reportGrid"
    // property; any other widget, including null, falls through.
    const auto* header = qobject_cast<const QHeaderView*>(widget);
    return header != nullptr && header->orientation() == Qt::Horizontal && header->parentWidget() != nullptr &&
           header->parentWidget()->property("reportGrid").toBool();
}

void CMirelBCGPVisualManager2007::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                              const QWidget* widget) const
{
    if (!IsReportGridCaption(widget)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The section gets a flat pale fill with a border only on its right and bottom edges, so
    // neighbouring sections share one dividing line.
    if (element == CE_HeaderSection) {
        painter->fillRect(option->rect, GridCaptionBackground());
        painter->setPen(QColor(200, 196, 160));
        painter->drawLine(option->rect.topRight(), option->rect.bottomRight());
        painter->drawLine(option->rect.bottomLeft(), option->rect.bottomRight());
        return;
    }
    if (element == CE_HeaderLabel) {
        // The label is drawn by Fusion from a copy of the option whose text colours are replaced,
        // so alignment, elision and sort arrows stay Fusion's own.
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            QStyleOptionHeader label(*header);
            label.palette.setColor(QPalette::ButtonText, GridCaptionText());
            label.palette.setColor(QPalette::WindowText, GridCaptionText());
            QProxyStyle::drawControl(element, &label, painter, widget);
            return;
        }
    }
    // Other parts of a report-grid header, and labels whose option is not a header option, are
    // drawn unchanged.
    QProxyStyle::drawControl(element, option, painter, widget);
}
