#pragma once

#include "CMirelPropPage.h"
#include "ControlIds.h"

class QLabel;
class QRadioButton;

// The wizard's closing "Information" page: a description of the program and the scan mode
// the archive is opened with.
class CDlgFirstPageSelection : public CMirelPropPage
{
    Q_OBJECT

public:
    static constexpr int kDialogId = ControlIds::FirstPage::kDialog;

    explicit CDlgFirstPageSelection(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnWizardFinish() override;

    static QString Description();

    // 0 quick, 1 advance, 2 raw.
    int m_nScanMode = 0;

    QLabel* m_wndHeader;
    QLabel* m_wndText;
    QRadioButton* m_btnQuickScan;
    QRadioButton* m_btnRawScan;
    QRadioButton* m_btnAdvanceScan;
    QLabel* m_lblQuickScan;
    QLabel* m_lbl1071;
    QLabel* m_lbl1072;
    QLabel* m_lbl1073;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
};
