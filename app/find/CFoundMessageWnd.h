#pragma once

#include "CQuensoMailPreviewView.h"
#include "ControlIds.h"

#include <QDialog>
#include <QPointer>
#include <QString>

// A free-standing window that shows one message found by the Find dialog in a preview view of
// its own. Escape and Enter do nothing here; the close box closes it and drops the view.
class CFoundMessageWnd : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kViewId = ControlIds::FoundMessage::kView;
    static constexpr int kWidthDlu = 376;
    static constexpr int kHeightDlu = 282;

    explicit CFoundMessageWnd(QWidget* parent = nullptr);
    ~CFoundMessageWnd() override;

    // The hosted view; null once the window was closed.
    CQuensoMailPreviewView* View() const { return m_pView; }

    QString m_strArchivePath;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int CreatePreviewView(const QString& windowName);

    QPointer<CQuensoMailPreviewView> m_pView;
};
