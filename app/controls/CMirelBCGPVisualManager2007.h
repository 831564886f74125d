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

    // Grid caption rows are painted in a pale yellow with black text.
    static QColor GridCaptionBackground() { return {255, 254, 225}; }
    static QColor GridCaptionText() { return Qt::black; }
};
