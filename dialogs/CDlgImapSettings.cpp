/*
 * The IMAP login page of the save wizard. OnInitDialog builds the form, and OnSetActive refills it
 * from the shared CSaveChoices each time it is shown. OnWizardFinish checks the fields and proves
 * them by connecting and logging in once. Only then does it write the login, password, server,
 * port and exclude flag back into the choices.
 */
#include "CDlgImapSettings.h"

#include "CImapClient.h"
#include "CMessageBox.h"
#include "CMirelPropSheet.h"
#include "CSaveChoices.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

const QString CDlgImapSettings::kConnectFailed =
    QStringLiteral("Unable to connect destination server\r\nPlease verify server or internet settings and try again.");
const QString CDlgImapSettings::kCertificateNotTrusted =
    QStringLiteral("The destination server's certificate is not trusted\r\nPlease add the authority that signed it to "
                   "the trusted certificates (the system's store, SSL_CERT_FILE or SSL_CERT_DIR) and try again.");
const QString CDlgImapSettings::kLoginFailed =
    QStringLiteral("Unable to login destination server\r\nPlease verify login credentials and try again.");

// Chooses between the two fixed messages by the client's CertificateNotTrusted flag.
QString CDlgImapSettings::ConnectFailureText(const CImapClient& client)
{
    return client.CertificateNotTrusted() ? kCertificateNotTrusted : kConnectFailed;
}

// Holds a reference, so the choices must outlive the page; nothing is built until OnInitDialog.
CDlgImapSettings::CDlgImapSettings(CSaveChoices& choices, QWidget* parent) : CMirelPropPage(parent), m_choices(choices)
{
}

void CDlgImapSettings::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    m_wndInstruction = new QLabel(this);
    // The service's name makes the line as long as it is: it wraps rather than being cut off.
    m_wndInstruction->setWordWrap(true);
    QFont bold = m_wndInstruction->font();
    bold.setBold(true);
    m_wndInstruction->setFont(bold);
    layout->addWidget(m_wndInstruction);
    auto* form = new QFormLayout;
    m_wndLogin = new QLineEdit(this);
    m_wndLogin->setObjectName(QStringLiteral("login"));
    m_wndPassword = new QLineEdit(this);
    m_wndPassword->setObjectName(QStringLiteral("password"));
    m_wndPassword->setEchoMode(QLineEdit::Password);
    m_wndServer = new QLineEdit(this);
    m_wndServer->setObjectName(QStringLiteral("server"));
    m_wndPort = new QLineEdit(this);
    m_wndPort->setObjectName(QStringLiteral("port"));
    // The validator lets through up to five digits, so values above 65535 still reach
    // OnWizardFinish.
    m_wndPort->setValidator(new QIntValidator(0, 99999, m_wndPort));
    form->addRow(QStringLiteral("Login ID:"), m_wndLogin);
    form->addRow(QStringLiteral("Password:"), m_wndPassword);
    auto* serverLabel = new QLabel(QStringLiteral("Server Address:"), this);
    auto* portLabel = new QLabel(QStringLiteral("Port:"), this);
    auto* example = new QLabel(QStringLiteral("e.g. Server IP or Server Name"), this);
    // The example names what the server field takes, so it stands beside that field.
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(m_wndServer, 1);
    serverRow->addWidget(example);
    form->addRow(serverLabel, serverRow);
    form->addRow(portLabel, m_wndPort);
    // OnSetActive shows or hides these five widgets together.
    m_serverWidgets = {serverLabel, m_wndServer, portLabel, m_wndPort, example};
    layout->addLayout(form);
    m_wndExcludeDeleted = new QCheckBox(
        QStringLiteral("  Exclude deleted items while saving  (Check this option if you do not want to save deleted "
                       "item(s))"),
        this);
    // As on the other pages: an upload takes every item the filters let through.
    m_wndExcludeDeleted->hide();
    layout->addWidget(m_wndExcludeDeleted);
    layout->addStretch();
}

void CDlgImapSettings::OnSetActive()
{
    SetWizardButtons(1 | 4);
    if (m_pSheet != nullptr)
        m_pSheet->setWindowTitle(QStringLiteral("Login details"));
    m_wndInstruction->setText(QStringLiteral("Please put login details in the following fields to export to ") +
                              m_choices.m_strMailService + QLatin1Char('.'));
    // Credentials are blanked on every activation, so a return to this page always asks for them
    // again.
    m_wndLogin->clear();
    m_wndPassword->clear();
    m_wndServer->setText(m_choices.m_strImapServer);
    // A port of 0 in the choices shows as an empty field.
    m_wndPort->setText(m_choices.m_nImapPort == 0 ? QString() : QString::number(m_choices.m_nImapPort));
    // The server fields are shown only when the choices carry no server; when one is preset, the
    // prefilled text is used unseen.
    const bool ask = m_choices.m_strImapServer.isEmpty();
    for (QWidget* widget : std::as_const(m_serverWidgets))
        widget->setVisible(ask);
}

int CDlgImapSettings::OnWizardBack()
{
    // Back lands on the page before the current one: the filter page.
    if (m_pSheet != nullptr)
        m_pSheet->SetActivePage(2);
    return 0;
}

bool CDlgImapSettings::OnWizardFinish()
{
    const QString login = m_wndLogin->text();
    const QString password = m_wndPassword->text();
    const QString server = m_wndServer->text().trimmed();
    const QString portText = m_wndPort->text().trimmed();
    // Fields are checked in form order and only the first empty one is reported. Login and
    // password are taken as typed; server and port are trimmed.
    const char* missing = login.isEmpty()      ? "Please provide Login Id"
                          : password.isEmpty() ? "Please provide password"
                          : server.isEmpty()   ? "Please provide server name"
                          : portText.isEmpty() ? "Please provide port"
                                               : nullptr;
    if (missing != nullptr) {
        CMessageBox::Show(this, QString::fromLatin1(missing));
        return false;
    }
    bool number = false;
    // A port such as "abc" fails to parse and is reported as a connect failure without any connect
    // attempt.
    const int port = portText.toInt(&number);
    // The client refuses a port outside 1-65535 and a host that is more than a host.
    CImapClient client;
    // The CA file is used only when the choices name one.
    if (!m_choices.m_strImapCaFile.isEmpty())
        client.SetCaFile(m_choices.m_strImapCaFile);
    if (!number || !client.Connect(server, port)) {
        CMessageBox::Show(this, ConnectFailureText(client));
        return false;
    }
    // On a failed login the page stays open and no choices change.
    if (!client.Login(login, password)) {
        CMessageBox::Show(this, kLoginFailed);
        return false;
    }
    // Nothing is written into the choices until both connect and login succeed, so a failed Finish
    // leaves earlier values intact.
    client.Disconnect();
    m_choices.m_strLogin = login;
    m_choices.m_strPassword = password;
    m_choices.m_strServer = server;
    m_choices.m_nPort = port;
    // The checkbox is hidden, so this stores whatever state it holds, unchecked unless it was set
    // elsewhere.
    m_choices.m_bExcludeDeleted = m_wndExcludeDeleted->isChecked();
    return true;
}
