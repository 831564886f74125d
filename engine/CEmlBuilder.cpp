/*
 * Builds a MIME message from CEmlBuildArgs, either saved to a new file by BuildEml or filled into
 * the caller's message by BuildMessage. Both clear the failed and damaged attachment lists and run
 * BuildInto, whose order matters: the header text first resets the message, then sender and
 * subject fill gaps, an 8-bit plain body and the attachments are added, CEmlBodyWriter sets a
 * UTF-16 or HTML body with the header's charset, and last the item date or the stored recipients
 * and dates are applied. ApplyItemDate records the date it sets in m_emailDate.
 */
#include "CEmlBuilder.h"

#include "CDirUtil.h"
#include "CEmailMessage.h"
#include "CEmlBodyWriter.h"
#include "NewGuidName.h"
#include "OlmDateText.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString QuotedParameter(const QString& value)
{
    QString quoted = value;
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslash just added for each quote. For example, the name x"y\z comes out as "x\"y\\z".
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

CEmlBuilder::CEmlBuilder() = default;

CEmlBuilder::~CEmlBuilder() = default;

QString CEmlBuilder::BuildEml(const CEmlBuildArgs& args)
{
    m_failedAttachments.clear();
    m_damagedAttachments.clear();
    // Without a folder nothing is built, and the empty path signals failure; a failed save also
    // returns empty.
    if (args.Folder.isEmpty())
        return {};
    CEmailMessage email;
    const QString guid = NewGuidName();
    BuildInto(args, guid, email);
    // Saved with the .mht extension, beside the .eml header file that BuildInto may have written
    // under the same GUID.
    const QString emlPath = CDirUtil::FilePath(args.Folder, guid + QLatin1String(".mht"));
    return email.SaveEml(emlPath) ? emlPath : QString();
}

void CEmlBuilder::BuildMessage(const CEmlBuildArgs& args, CEmailMessage& email)
{
    m_failedAttachments.clear();
    m_damagedAttachments.clear();
    // The GUID only names the header file, so none is drawn when there is no header text.
    BuildInto(args, args.HeaderText.isEmpty() ? QString() : NewGuidName(), email);
}

// Every pass works on the message in memory.
void CEmlBuilder::BuildInto(const CEmlBuildArgs& args, const QString& guid, CEmailMessage& email)
{
    QString charset;
    // The header text is used only when a folder can hold its file; otherwise the charset stays
    // empty.
    if (!args.HeaderText.isEmpty() && !args.Folder.isEmpty())
        charset =
            ApplyHeaderText(email, CDirUtil::FilePath(args.Folder, guid + QLatin1String(".eml")), args.HeaderText);
    ApplySenderAndSubject(email, args);
    // An 8-bit plain body is added here; in this case the writer below has neither flag set and
    // returns at once.
    if (args.PlainBody && !args.UnicodeBody)
        email.AddPlainTextAlternativeBody(CEmailMessage::LoadTextFile(args.BodyFile, charset));
    AddAttachments(email, args);

    // The writer gets no message path: each branch below marks it written, so its destructor never
    // calls WriteBody.
    CEmlBodyWriter writer(QString(), charset, args.BodyFile, args.UnicodeBody, !args.PlainBody, args.Subject);
    // A UTF-8 body file takes precedence over BodyText, which takes precedence over reading
    // BodyFile.
    if (!args.BodyTextFile.IsEmpty())
        writer.WriteBodyUtf8(email, args.BodyTextFile);
    else if (args.BodyText)
        writer.WriteBodyText(email, *args.BodyText);
    else
        writer.WriteBodyInto(email);
    if (args.Readdress)
        ApplyRecipientsAndDates(email);
    else
        ApplyItemDate(email, args.DateText);
}

// Starts the message from the header text; returns the charset it declares.
QString CEmlBuilder::ApplyHeaderText(CEmailMessage& email, const QString& headerPath, const QString& headerText)
{
    QFile file(headerPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // The file is closed before LoadEml so the written bytes are on disk when it is read; any
    // failure returns an empty charset.
    const QByteArray bytes = headerText.toUtf8();
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    if (!written || !email.LoadEml(headerPath))
        return {};
    const QString charset = email.Charset();
    // Only the top-level header fields are kept: the parts and Content-Type go, since the body and
    // attachments are added by later passes.
    email.DropAttachments();
    email.DropRelatedItems();
    email.RemoveHeaderField(QStringLiteral("Content-Type"));
    return charset;
}

void CEmlBuilder::ApplySenderAndSubject(CEmailMessage& email, const CEmlBuildArgs& args)
{
    const QString from = email.From();
    if (from.contains(QLatin1Char('/')))
        email.SetFrom(from);
    // The arguments only fill a sender or subject that the header text left empty.
    if (email.From().isEmpty())
        email.SetFrom(args.From);
    if (email.Subject().isEmpty())
        email.SetSubject(args.Subject);
}

// The header fields go to the part that was actually added; an attachment that cannot be added
// gets none and is noted.
void CEmlBuilder::AddAttachments(CEmailMessage& email, const CEmlBuildArgs& args)
{
    // AttachmentPaths sets the count; for a shorter list, value(i) gives an empty name, type or
    // id, no data, and false.
    for (qsizetype i = 0; i < args.AttachmentPaths.size(); ++i) {
        const QString name = args.AttachmentNames.value(i);
        const std::optional<QByteArray> data = args.AttachmentData.value(i);
        const int index = data ? email.AddAttachment(*data, args.AttachmentPaths[i])
                               : email.AddFileAttachment(args.AttachmentPaths[i]);
        if (index < 0) {
            m_failedAttachments << (name.isEmpty() ? args.AttachmentPaths[i] : name);
            // With StopOnAttachmentError set, the remaining attachments are neither tried nor
            // listed.
            if (args.StopOnAttachmentError)
                break;
            continue;
        }
        email.AddAttachmentHeader(index, QStringLiteral("content-type"), args.ContentTypes.value(i));
        const QString id = args.ContentIds.value(i);
        email.AddAttachmentHeader(index, QStringLiteral("content-iD"), id.isEmpty() ? name : id);
        if (!name.isEmpty())
            email.AddAttachmentHeader(index, QStringLiteral("Content-Disposition"),
                                      QLatin1String("attachment; filename=") + QuotedParameter(name));
        if (args.DamagedAttachments.value(i))
            m_damagedAttachments << (name.isEmpty() ? QFileInfo(args.AttachmentPaths[i]).fileName() : name);
    }
}

void CEmlBuilder::ApplyRecipientsAndDates(CEmailMessage& email) const
{
    email.AddMultipleBcc(m_bcc);
    email.AddMultipleCC(m_cc);
    email.AddMultipleTo(m_to);
    email.SetDate(m_emailDate);
    email.SetDate(m_localDate);
}

void CEmlBuilder::ApplyItemDate(CEmailMessage& email, const QString& dateText)
{
    // Item times are UTC; the text is read whole, whatever the user's locale.
    const QDateTime when = ParseDateText(dateText.trimmed(), Qt::UTC);
    if (!when.isValid())
        return;
    // The UTC time is kept, while the Date field gets the same moment as local time.
    m_emailDate = when;
    email.SetDate(when.toLocalTime());
}
