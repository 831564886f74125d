#pragma once

#include "CMirelPropPage.h"

class CMirelPropSheet;
class QCheckBox;
class QLabel;
class QLineEdit;
struct CSaveChoices;

// Save wizard, page 3: the destination folder.
class CDlgSaving3 : public CMirelPropPage
{
    Q_OBJECT

public:
    static const QString kNetworkPath;
    static const QString kProvidePath;
    static const QString kNotWritable;

    explicit CDlgSaving3(CSaveChoices& choices, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnSetActive() override;
    int OnWizardBack() override;
    bool OnWizardFinish() override;
    void OnBrowse();

    // The folder as the destination: empty when it is accepted, else the message that refuses it.
    static QString DestinationError(const QString& folder);

    CMirelPropSheet* m_pSheet = nullptr;
    QLabel* m_wndInstruction = nullptr;
    QLabel* m_wndHint = nullptr;
    QLineEdit* m_wndPath = nullptr;
    QCheckBox* m_wndExcludeDeleted = nullptr;

private:
    CSaveChoices& m_choices;
};
