#pragma once

#include <QColor>
#include <QPalette>
#include <QProxyStyle>

// The program's own look: a silver theme with a warm highlight over the Fusion style.
class CMirelBCGPVisualManager2007 : public QProxyStyle
{
    Q_OBJECT

public:
    CMirelBCGPVisualManager2007();

    QPalette standardPalette() const override;
    // The caption row of a report grid (a table flagged with the "reportGrid" property).
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

    static bool IsReportGridCaption(const QWidget* widget);

    // Grid caption rows are painted in a pale yellow with black text.
    static QColor GridCaptionBackground() { return {255, 254, 225}; }
    static QColor GridCaptionText() { return Qt::black; }
};
