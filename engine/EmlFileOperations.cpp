#include "EmlFileOperations.h"

#include "CEmailMessage.h"
#include "CMailAddress.h"

QString NormaliseAddressList(const QString& list)
{
    QStringList quoted;
    for (const QString& entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const CMailAddress address = CMailAddress::Parse(entry);
        if (!address.IsEmpty())
            quoted << address.QuotedForm();
    }
    return quoted.join(QLatin1Char(','));
}

bool ReaddressEml(const QString& emlPath, const QString& to, const QString& cc, const QString& bcc)
{
    const QString toList = NormaliseAddressList(to);
    const QString ccList = NormaliseAddressList(cc);
    const QString bccList = NormaliseAddressList(bcc);
    if (toList.isEmpty() && ccList.isEmpty() && bccList.isEmpty())
        return true;
    CEmailMessage email;
    if (!email.LoadEml(emlPath))
        return false;
    if (!toList.isEmpty())
        email.AddMultipleTo(toList);
    if (!bccList.isEmpty())
        email.AddMultipleBcc(bccList);
    if (!ccList.isEmpty())
        email.AddMultipleCC(ccList);
    return email.SaveEml(emlPath);
}

void ListEmlAttachmentNames(const QString& emlPath, QStringList& names)
{
    CEmailMessage email;
    if (!email.LoadEml(emlPath))
        return;
    const int count = email.NumAttachments();
    for (int i = 0; i < count; ++i) {
        const QString name = email.GetAttachmentFilename(i);
        if (!name.isEmpty())
            names << name;
    }
}
