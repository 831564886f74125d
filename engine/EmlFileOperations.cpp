/*
 * Turns ";"-separated recipient lists into the quoted comma form the e-mail object takes and adds
 * them to a message, either in memory or loaded from an .eml path and saved back, and lists
 * attachment file names. The path versions load a CEmailMessage and hand it to the in-memory ones.
 */
#include "EmlFileOperations.h"

#include "CEmailMessage.h"
#include "CMailAddress.h"

QString NormaliseAddressList(const QString& list)
{
    QStringList quoted;
    for (const QString& entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Entries that parse to an empty address are dropped as well as empty ones.
        const CMailAddress address = CMailAddress::Parse(entry);
        if (!address.IsEmpty())
            quoted << address.QuotedForm();
    }
    return quoted.join(QLatin1Char(','));
}

namespace {

// The three lists in the form the e-mail object takes.
struct RecipientLists
{
    // Each list is normalised once, on construction.
    RecipientLists(const QString& to, const QString& cc, const QString& bcc)
        : to(NormaliseAddressList(to)), cc(NormaliseAddressList(cc)), bcc(NormaliseAddressList(bcc))
    {
    }

    bool IsEmpty() const { return to.isEmpty() && cc.isEmpty() && bcc.isEmpty(); }

    // Only non-empty lists are added, To first, then Bcc, then CC.
    void AddTo(CEmailMessage& email) const
    {
        if (!to.isEmpty())
            email.AddMultipleTo(to);
        if (!bcc.isEmpty())
            email.AddMultipleBcc(bcc);
        if (!cc.isEmpty())
            email.AddMultipleCC(cc);
    }

    QString to;
    QString cc;
    QString bcc;
};

} // namespace

void ReaddressEml(CEmailMessage& email, const QString& to, const QString& cc, const QString& bcc)
{
    RecipientLists(to, cc, bcc).AddTo(email);
}

bool ReaddressEml(const QString& emlPath, const QString& to, const QString& cc, const QString& bcc)
{
    const RecipientLists lists(to, cc, bcc);
    // Nothing to add: the file is neither loaded nor rewritten.
    if (lists.IsEmpty())
        return true;
    CEmailMessage email;
    if (!email.LoadEml(emlPath))
        return false;
    lists.AddTo(email);
    return email.SaveEml(emlPath);
}

void ListEmlAttachmentNames(const CEmailMessage& email, QStringList& names)
{
    const int count = email.NumAttachments();
    // Names are appended after whatever the list already holds.
    for (int i = 0; i < count; ++i) {
        const QString name = email.GetAttachmentFilename(i);
        if (!name.isEmpty())
            names << name;
    }
}

void ListEmlAttachmentNames(const QString& emlPath, QStringList& names)
{
    CEmailMessage email;
    // A message that cannot be loaded adds nothing and reports nothing.
    if (email.LoadEml(emlPath))
        ListEmlAttachmentNames(email, names);
}
