#pragma once

#include "CMirelPropPage.h"

#include <functional>

class CMirelPropSheet;
class QLabel;
class QTableWidget;
struct CSaveChoices;

// Save wizard, page 0: the output type, picked in a grouped grid.
class CDlgSaving1 : public CMirelPropPage
{
    Q_OBJECT

public:
    static const QString kSelectSaveType;

    struct Row
    {
        const char* m_label; // a caption row when m_nSaveType is 0
        int m_nImage;
        int m_nSaveType;
        const char* m_service; // null: no mail service
        const char* m_server;
        int m_nPort;
        int m_nPreselect;
    };
    static const Row kRows[];
    static const int kRowCount;

    explicit CDlgSaving1(CSaveChoices& choices, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnSetActive() override;
    int OnWizardNext() override;
    void OnRefreshGrid();

    // Selects the item row with that label; false when there is none.
    bool SelectLabel(const QString& label);

    CMirelPropSheet* m_pSheet = nullptr;
    QTableWidget* m_wndGrid = nullptr;
    QLabel* m_wndInstruction = nullptr;
    int m_bOutlookFormat = 0;
    int m_nPreselect = 0;
    int m_nSaveType = 0;
    // Answers whether Ghostscript can be used; the default looks for "gs" on the path.
    std::function<bool()> m_hasGhostscript;

private:
    // The notice with the address Ghostscript is got from.
    void ShowGhostscriptNotice();

    CSaveChoices& m_choices;
};
