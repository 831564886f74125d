/*
 * Files a ZIP entry under a folder path using only its lower-cased name. ClassifyKitZipEntryName
 * picks the kind by the first word the name contains, and hands it to ClassifyMessageEntry or
 * ClassifyKindEntry. Both trim the name to a path that starts at that word. Filed turns slashes
 * into backslashes, passes the path through GetFolderPart and builds an indexed result. An empty
 * path gives the default, unindexed result. Attachment entries are flagged and carry the whole
 * name as their entryName.
 */
#include "KitZipEntryClassification.h"

#include "FolderPathText.h"

namespace {

const QLatin1StringView kMessages("com.microsoft.__messages");
const QString kAttachments = QStringLiteral("com.microsoft.__attachments");
const QString kAttachmentsLevel = QStringLiteral("com.microsoft.__attachments/");

// The name from the first occurrence of the word on.
QString From(const QString& name, QLatin1StringView word)
{
    return name.mid(name.indexOf(word));
}

EntryClassification Filed(QString path, bool attachment, const QString& entryName)
{
    // The separators are turned into backslashes before GetFolderPart sees the path.
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // An empty path skips GetFolderPart and ends up unfiled just below.
    path = path.isEmpty() ? QString() : GetFolderPart(path);
    if (path.isEmpty())
        return {};
    EntryClassification result;
    result.indexed = true;
    result.folderPath = path;
    result.attachment = attachment;
    result.entryName = entryName;
    return result;
}

EntryClassification ClassifyMessageEntry(const QString& name)
{
    const bool attachment = name.contains(kAttachments);
    QString path = From(name, kMessages);
    // Attachments are filed under the folder that holds their message. For
    // "com.microsoft.__messages/inbox/com.microsoft.__attachments/a.jpg" the path becomes
    // "com.microsoft.__messages/inbox/".
    if (attachment) {
        const qsizetype cut = path.indexOf(kAttachmentsLevel);
        // When the attachments word is not followed by "/", no level can be cut off, so the empty
        // path leaves the entry unfiled.
        path = cut < 0 ? QString() : path.left(cut);
    }
    EntryClassification result = Filed(path, attachment, attachment ? name : QString());
    // The path is already lower-case, so only the lower-case spelling needs matching. An unfiled
    // result has an empty path and is left as it is.
    result.folderPath.replace(QLatin1String("deleted items"), QLatin1String("deleted items_olm"));
    return result;
}

EntryClassification ClassifyKindEntry(const QString& name, QLatin1StringView word)
{
    // Attachments keep their whole path; other entries start at the kind word.
    if (name.contains(kAttachments))
        return Filed(name, true, name);
    return Filed(From(name, word), false, QString());
}

} // namespace

EntryClassification ClassifyKitZipEntryName(const QString& name)
{
    // Lowering once makes every match case-blind, and makes every returned path and entryName
    // lower-case.
    const QString lower = name.toLower();
    // Messages are tested first, so a message inside a folder named, for example, "notes" is still
    // filed as a message.
    if (lower.contains(kMessages))
        return ClassifyMessageEntry(lower);
    if (lower.contains(QLatin1String("address book")))
        return ClassifyKindEntry(lower, QLatin1StringView("address book"));
    // This must come before the loop, because "calendars" also contains "calendar" and would
    // otherwise be filed as a calendar entry.
    if (lower.contains(QLatin1String("calendars")))
        return {};
    for (const QLatin1StringView word :
         {QLatin1StringView("calendar"), QLatin1StringView("tasks"), QLatin1StringView("notes")}) {
        if (lower.contains(word))
            return ClassifyKindEntry(lower, word);
    }
    return {};
}
