#pragma once

#include "CMirelPropPage.h"

class CImapClient;
class CMirelPropSheet;
class QCheckBox;
class QLabel;
class QLineEdit;
struct CSaveChoices;

// Save wizard, page 4: the login of the IMAP account, proved once by logging in.
class CDlgImapSettings : public CMirelPropPage
{
    Q_OBJECT

public:
    static const QString kConnectFailed;
    static const QString kCertificateNotTrusted;
    static const QString kLoginFailed;

    // What a failed connect tells the user: an untrusted certificate is named as such.
    static QString ConnectFailureText(const CImapClient& client);

    explicit CDlgImapSettings(CSaveChoices& choices, QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnSetActive() override;
    int OnWizardBack() override;
    bool OnWizardFinish() override;
    bool ClearsEnterAndEscape() const override { return true; }

    CMirelPropSheet* m_pSheet = nullptr;
    QLabel* m_wndInstruction = nullptr;
    QLineEdit* m_wndLogin = nullptr;
    QLineEdit* m_wndPassword = nullptr;
    QLineEdit* m_wndServer = nullptr;
    QLineEdit* m_wndPort = nullptr;
    QCheckBox* m_wndExcludeDeleted = nullptr;
    QList<QWidget*> m_serverWidgets;

private:
    CSaveChoices& m_choices;
};
