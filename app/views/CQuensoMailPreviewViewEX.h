#pragma once

#include "ControlIds.h"

#include <QTabWidget>

class CQuensoMailPreviewView;

// The lower right pane: a single tab, "Simple View", that holds the main item preview and
// publishes it as g_pPreviewView.
class CQuensoMailPreviewViewEX : public QTabWidget
{
    Q_OBJECT

public:
    static constexpr int kTabId = ControlIds::MailPreview::kTabs;

    explicit CQuensoMailPreviewViewEX(QWidget* parent = nullptr);
    ~CQuensoMailPreviewViewEX() override;

    CQuensoMailPreviewView* m_pPreview;
};
