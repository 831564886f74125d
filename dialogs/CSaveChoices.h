#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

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

    // The filters: mode 0 passes everything, 1 keeps what matches, 2 what does not.
    struct TextFilter
    {
        int m_nMode = 0;
        QStringList m_items;
    };
    TextFilter m_from;
    TextFilter m_to;
    TextFilter m_subject;
    TextFilter m_folder;
    int m_nTypeMode = 0;
    QStringList m_types;
    int m_nDateMode = 0;
    QList<QDateTime> m_firstDates;  // 00:00:00 of each range's first day
    QList<QDateTime> m_secondDates; // 23:59:59 of each range's last day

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
