#pragma once

#include <QTabWidget>

class QTextBrowser;

// The lower right pane: a single tab, "Simple View", that holds the item preview. Until
// an archive is open it shows the start page.
class CQuensoMailPreviewViewEX : public QTabWidget
{
    Q_OBJECT

public:
    explicit CQuensoMailPreviewViewEX(QWidget* parent = nullptr);

private:
    QTextBrowser* m_pStartPage;
};
