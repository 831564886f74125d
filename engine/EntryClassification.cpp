/*
 * Classifies archive entry paths by lower-casing them, then sending message paths through
 * ClassifyMessageEntry and all other paths through a folder-word or leaf-name test. Both routes
 * flag attachment entries and cut the path to its folder with ToFolderPath. They return an empty,
 * unindexed classification when nothing usable is left. NameHasOlmFolderWord uses the same
 * lower-casing to test names for the folder words of the layout.
 */
#include "EntryClassification.h"

#include "FolderPathText.h"

namespace {

const QString kMessages = QStringLiteral("com.microsoft.__messages");
// The "/"-ended forms are the ones that get cut: the attachments level is cut together with
// everything after it, and the messages level is removed wherever it occurs.
const QString kMessagesLevel = QStringLiteral("com.microsoft.__messages/");
const QString kAttachments = QStringLiteral("com.microsoft.__attachments");
const QString kAttachmentsLevel = QStringLiteral("com.microsoft.__attachments/");

// Only these four exact leaf names give a kind; any other leaf gives an empty text, and the caller
// then drops the entry.
QString KindOfLeaf(const QString& leaf)
{
    if (leaf == QLatin1String("calendar.xml"))
        return QStringLiteral("calendar");
    if (leaf == QLatin1String("tasks.xml"))
        return QStringLiteral("tasks");
    if (leaf == QLatin1String("notes.xml"))
        return QStringLiteral("notes");
    if (leaf == QLatin1String("contacts.xml"))
        return QStringLiteral("address book");
    return QString();
}

// Cuts the entry path to its folder path text; false when nothing is left.
bool ToFolderPath(QString& path)
{
    // Slashes become backslashes first because GetFolderPart cuts at the last "\":
    // "local/inbox/1.xml" becomes "local\inbox\1.xml" and then "local\inbox\".
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (path.isEmpty())
        return false;
    path = GetFolderPart(path);
    return !path.isEmpty();
}

// Example: "acc/com.microsoft.__messages/inbox/com.microsoft.__attachments/f" keeps that whole
// text as entryName. The path is cut to "acc/com.microsoft.__messages/inbox/", loses the messages
// level to give "acc/inbox/", and ends as the folder "acc\inbox\".
EntryClassification ClassifyMessageEntry(QString path)
{
    EntryClassification result;
    if (path.contains(kAttachments)) {
        result.attachment = true;
        result.entryName = path;
        // A path that holds the attachments name without a "/" after it gets an empty path, so the
        // whole entry yields no classification.
        const qsizetype cut = path.indexOf(kAttachmentsLevel);
        path = cut < 0 ? QString() : path.left(cut);
    }
    path.remove(kMessagesLevel);
    if (!ToFolderPath(path))
        return {};
    // This renamed level matches the "DELETED ITEMS_OLM" special name that GetFolderIconKind
    // compares against.
    path.replace(QLatin1String("deleted items"), QLatin1String("deleted items_olm"));
    result.indexed = true;
    result.folderPath = path;
    return result;
}

} // namespace

// Lower-cases one UTF-16 unit at a time (ASCII by hand, which is most of every name);
// only names with surrogate pairs take the slower whole-text path.
QString LowerCasedEntryName(const QString& text)
{
    // Works on a copy so that, on meeting a surrogate, the untouched original can still be lowered
    // as a whole.
    QString lower = text;
    QChar* c = lower.data();
    for (QChar* end = c + lower.size(); c != end; ++c) {
        const char16_t unit = c->unicode();
        if (unit < 0x80) {
            if (unit >= u'A' && unit <= u'Z')
                *c = QChar(char16_t(unit + (u'a' - u'A')));
        } else if (c->isSurrogate()) {
            // Surrogate halves cannot be lowered one at a time, so the units already lowered in
            // the copy are discarded.
            return text.toLower();
        } else {
            *c = c->toLower();
        }
    }
    return lower;
}

EntryClassification ClassifyEntryName(const QString& name)
{
    // Every test below runs on the lower-cased text, so the original name matches in any case.
    QString path = LowerCasedEntryName(name);
    if (path.contains(kMessages))
        return ClassifyMessageEntry(path);

    EntryClassification result;
    // Address book entries take their kind from the folder, whatever their leaf is; entries under
    // "/calendars/" are dropped; all other entries need one of the four known leaf names.
    if (path.contains(QLatin1String("/address book/"))) {
        result.kindText = QStringLiteral("address book");
    } else if (path.contains(QLatin1String("/calendars/"))) {
        return {};
    } else {
        // lastIndexOf gives -1 when the path has no "/", so the whole path is then taken as the
        // leaf.
        result.kindText = KindOfLeaf(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
        if (result.kindText.isEmpty())
            return {};
    }
    if (path.contains(kAttachments)) {
        result.attachment = true;
        result.entryName = path;
    }
    if (!ToFolderPath(path))
        return {};
    result.indexed = true;
    result.folderPath = path;
    return result;
}

bool NameHasOlmFolderWord(const QString& name)
{
    // These are plain substring tests: "calendar" also matches "calendars", and "tasks" matches it
    // anywhere in the name.
    static const QLatin1StringView words[] = {QLatin1StringView("com.microsoft.__messages"), QLatin1StringView("tasks"),
                                              QLatin1StringView("address book"), QLatin1StringView("calendar"),
                                              QLatin1StringView("notes")};
    const QString lower = LowerCasedEntryName(name);
    for (const QLatin1StringView& word : words) {
        if (lower.contains(word))
            return true;
    }
    return false;
}
