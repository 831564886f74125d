#pragma once

#include "CMirelPropPage.h"

class CMirelPropSheet;
class QCheckBox;
class QComboBox;
class QLineEdit;
struct CSaveChoices;

// Save wizard, page 2: the PST split size and the store name prefix.
class CDlgSaving2_1 : public CMirelPropPage
{
    Q_OBJECT

public:
    static constexpr int kMaxPrefix = 10;

    explicit CDlgSaving2_1(CSaveChoices& choices, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnSetActive() override;
    int OnWizardNext() override;

    // The message that refuses the prefix; empty when it is accepted.
    static QString PrefixError(const QString& prefix);

    CMirelPropSheet* m_pSheet = nullptr;
    QComboBox* m_wndSplit = nullptr;
    QCheckBox* m_wndPrefixCheck = nullptr;
    QLineEdit* m_wndPrefix = nullptr;

private:
    CSaveChoices& m_choices;
};
