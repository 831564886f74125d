#pragma once

#include "CMirelPropPage.h"

class CMirelPropSheet;
class QLineEdit;
class QTableWidget;
struct CSaveChoices;

// Save wizard, page 5: the mail client the MBOX file is meant for, and its folder.
class CDlgSavingInMBOX : public CMirelPropPage
{
    Q_OBJECT

public:
    static const QString kSelectClient;

    explicit CDlgSavingInMBOX(CSaveChoices& choices, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnSetActive() override;
    int OnWizardBack() override;
    bool OnWizardFinish() override;
    void OnBrowse();

    CMirelPropSheet* m_pSheet = nullptr;
    QTableWidget* m_wndGrid = nullptr;
    QLineEdit* m_wndPath = nullptr;

private:
    CSaveChoices& m_choices;
};
