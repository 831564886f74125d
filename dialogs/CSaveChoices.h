#pragma once

#include <QString>

// What the save wizard collected, read by the save run after Finish. The password of an IMAP
// account lives here, in memory only, for the length of one save.
struct CSaveChoices
{
    // Save type codes of the output type page.
    static constexpr int kPst = 1;
    static constexpr int kMsg = 2;
    static constexpr int kStore = 3;
    static constexpr int kEml = 4;
    static constexpr int kMbox = 5;
    static constexpr int kImap = 6;
    static constexpr int kTxt = 7;
    static constexpr int kRtf = 8;
    static constexpr int kDoc = 9;
    static constexpr int kHtml = 10;
    static constexpr int kMhtml = 11;
    static constexpr int kPdf = 12;

    int m_nSaveType = 0;
    bool m_bSaveAsPst = false;
    bool m_bSaveToOeStore = false;
    QString m_strMailService;
    QString m_strImapServer;
    int m_nImapPort = 0;

    // PST split index (0 none) and the store name prefix.
    int m_nSplit = 0;
    QString m_strPrefix;

    // The destination folder (or the mail store's root), and the MBOX page's client.
    QString m_strDestination;
    QString m_strClient;
    bool m_bNoTopOfHierarchy = true;
    bool m_bExcludeDeleted = false;

    // The verified IMAP login.
    QString m_strLogin;
    QString m_strPassword;
    QString m_strServer;
    int m_nPort = 0;
    // Certificates of the IMAP server are checked against this file instead of the system's
    // store when it is set (a private test server).
    QString m_strImapCaFile;
};
