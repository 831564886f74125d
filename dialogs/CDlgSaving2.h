#pragma once

#include "CMirelPropPage.h"

class CMirelPropSheet;
struct CSaveChoices;

// Save wizard, page 1: records the store flags and routes to the page the save type needs.
class CDlgSaving2 : public CMirelPropPage
{
    Q_OBJECT

public:
    explicit CDlgSaving2(CSaveChoices& choices, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnSetActive() override;
    int OnWizardNext() override;

    // The page that Next leads to for the save type.
    static int NextPageOf(int saveType);

    CMirelPropSheet* m_pSheet = nullptr;
    unsigned char m_bSaveToOeStore = 0;

private:
    CSaveChoices& m_choices;
};
