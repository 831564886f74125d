// The IMAP login page against a real Dovecot whose certificate a private authority signed: the
// user is told that the certificate is not trusted, and an authority added to OpenSSL's trust
// settings lets the login through.
#include "CDlgImapSettings.h"
#include "CImapClient.h"
#include "CMessageBox.h"
#include "CSaveChoices.h"
#include "DovecotServer.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>

TEST(CDlgImapSettingsTrust, AnUntrustedCertificateIsNamedAndATrustedAuthorityLetsTheLoginThrough)
{
    DovecotServer server(true);
    const QString error = server.Start();
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    // The page's client has minutes to reach the server, as a loaded machine may need.
    CImapClient::SetDefaultConnectTimeoutForTests(TestWait::kHangMs);
    // STARTTLS, and TLS from the first byte on a port other than 993.
    for (const int port : {server.PlainPort(), server.TlsPort()}) {
        SCOPED_TRACE(port);
        CSaveChoices choices;
        CDlgImapSettings page(choices);
        page.OnInitDialog();
        page.OnSetActive();
        page.m_wndLogin->setText(QLatin1String(DovecotServer::kUser));
        page.m_wndPassword->setText(QLatin1String(DovecotServer::kPassword));
        page.m_wndServer->setText(QStringLiteral("127.0.0.1"));
        page.m_wndPort->setText(QString::number(port));
        CMessageBox::ClearShownTexts();
        EXPECT_FALSE(page.OnWizardFinish());
        EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{CDlgImapSettings::kCertificateNotTrusted});

        const QByteArray before = qgetenv("SSL_CERT_FILE");
        qputenv("SSL_CERT_FILE", QFile::encodeName(server.CaFile()));
        const bool finished = page.OnWizardFinish();
        if (before.isNull())
            qunsetenv("SSL_CERT_FILE");
        else
            qputenv("SSL_CERT_FILE", before);
        EXPECT_TRUE(finished);
        EXPECT_EQ(CMessageBox::ShownTexts().size(), 1);
        EXPECT_EQ(choices.m_strServer, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(choices.m_nPort, port);
    }
    CImapClient::SetDefaultConnectTimeoutForTests(0);
}
