#pragma once

#include <QWidget>

class CHexView;

// The "Hex Preview" tab of the property view: a hex view that fills the page.
class CHexPreviewDlg : public QWidget
{
    Q_OBJECT

public:
    explicit CHexPreviewDlg(QWidget* parent = nullptr);
    CHexView* HexView() const { return m_hexView; }

private:
    CHexView* m_hexView;
};
