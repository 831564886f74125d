#pragma once

#include "CEmlBuildArgs.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class CEmailMessage;

// Builds an item's MIME message file from a header text, sender, subject, a body file and
// attachment files, in a fixed order of passes.
class CEmlBuilder
{
public:
    CEmlBuilder();
    virtual ~CEmlBuilder();

    // The path of the built message (a new GUID name with ".mht" in args.Folder), or an empty
    // text when no message could be saved.
    QString BuildEml(const CEmlBuildArgs& args);
    // The same message built into `email` (which starts empty) and not saved; the header text,
    // when there is one, still passes through its file in args.Folder.
    void BuildMessage(const CEmlBuildArgs& args, CEmailMessage& email);

    // Names of the attachments that the last build could not attach.
    const QStringList& FailedAttachments() const { return m_failedAttachments; }
    // Names, as the message gives them, of the attachments the last build attached from damaged
    // data.
    const QStringList& DamagedAttachments() const { return m_damagedAttachments; }

    // A re-address build adds these recipient lists (comma-separated quoted form) and dates.
    QDateTime m_emailDate; // the date pass also keeps the item's parsed time here
    QDateTime m_localDate;
    QString m_to;
    QString m_cc;
    QString m_bcc;

private:
    void BuildInto(const CEmlBuildArgs& args, const QString& guid, CEmailMessage& email);
    static QString ApplyHeaderText(CEmailMessage& email, const QString& headerPath, const QString& headerText);
    static void ApplySenderAndSubject(CEmailMessage& email, const CEmlBuildArgs& args);
    void AddAttachments(CEmailMessage& email, const CEmlBuildArgs& args);
    void ApplyRecipientsAndDates(CEmailMessage& email) const;
    void ApplyItemDate(CEmailMessage& email, const QString& dateText);

    QStringList m_failedAttachments;
    QStringList m_damagedAttachments;
};
