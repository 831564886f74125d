#pragma once

#include "CMirelPropPage.h"

class CDateFilterPage;
class CItemTypeFilterPage;
class CMirelPropSheet;
class CTextFilterPage;
class QTabWidget;
struct CSaveChoices;

// Save wizard, page 1: the optional filters on six tabs; Next checks them, records the store
// flags and routes to the page the save type needs.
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
    QTabWidget* m_wndTabs = nullptr;
    CTextFilterPage* m_fromFilter = nullptr;
    CTextFilterPage* m_toFilter = nullptr;
    CTextFilterPage* m_subjectFilter = nullptr;
    CTextFilterPage* m_folderFilter = nullptr;
    CItemTypeFilterPage* m_typeFilter = nullptr;
    CDateFilterPage* m_dateFilter = nullptr;

private:
    CSaveChoices& m_choices;
};
