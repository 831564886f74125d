/*
 * Maps folder paths, folder levels, kind texts and message classes to icon or item-type indices by
 * looking them up in small fixed tables, where the first match wins. GetFolderIconKind checks a
 * level against special folder names. Otherwise it falls back to the icon that a word of the whole
 * path gives, which a caller can compute once per path with GetPathWordIconKind and pass in.
 * Anything that matches no entry gets the plain folder icon or kItemTypeOther.
 */
#include "FolderIconKind.h"

#include "ItemType.h"

#include <QLatin1StringView>

#include <utility>

int GetFolderIconKind(const QString& path, const QString& level, int depth)
{
    // Works out the path icon afresh on every call; the three-argument form lets a caller reuse
    // one path icon for all the levels of that path.
    return GetFolderIconKind(level, depth, GetPathWordIconKind(path));
}

int GetFolderIconKind(const QString& level, int depth, int pathIcon)
{
    static const std::pair<QLatin1StringView, int> specialNames[] = {
        {QLatin1StringView("INBOX"), kIconInbox},
        {QLatin1StringView("DRAFTS"), kIconDrafts},
        {QLatin1StringView("OUTBOX"), kIconOutbox},
        {QLatin1StringView("SENT ITEMS"), kIconSentItems},
        {QLatin1StringView("DELETED ITEMS_OLM"), kIconDeletedItems},
    };
    // Special names count only on the first two levels below an account or "Local".
    const bool specialDepth = depth == 1 || depth == 2;
    for (const auto& [name, icon] : specialNames) {
        // The match is on the whole text, ignoring case. "Inbox" at depth 1 gives kIconInbox,
        // while at depth 3 it gives the plain folder icon, never the path icon.
        if (level.compare(name, Qt::CaseInsensitive) == 0)
            return specialDepth ? icon : kIconFolder;
    }
    return pathIcon;
}

int GetPathWordIconKind(const QString& path)
{
    static const std::pair<QLatin1StringView, int> pathWords[] = {
        {QLatin1StringView("\\TASK\\"), kIconTasks},        {QLatin1StringView("\\ADDRESS BOOK\\"), kIconAddressBook},
        {QLatin1StringView("\\CALENDAR\\"), kIconCalendar}, {QLatin1StringView("\\NOTES\\"), kIconNotes},
        {QLatin1StringView("IPF.JOURNA"), kIconJournal},
    };
    const QString upper = path.toUpper();
    // The first match in table order wins, so "\TASK\" beats "\CALENDAR\" in a path holding both.
    // A level named "tasks" does not contain "\TASK\". "IPF.JOURNA" needs no backslashes around
    // it.
    for (const auto& [word, icon] : pathWords) {
        if (upper.contains(word))
            return icon;
    }
    return kIconFolder;
}

int GetKindIconIndex(const QString& kindText)
{
    static const std::pair<QLatin1StringView, int> kinds[] = {
        {QLatin1StringView("address book"), kIconAddressBook},
        {QLatin1StringView("tasks"), kIconTasks},
        {QLatin1StringView("calendar"), kIconCalendar},
        {QLatin1StringView("notes"), kIconNotes},
    };
    for (const auto& [word, icon] : kinds) {
        // Uses contains rather than equality, so a kind text holding several words takes the kind
        // listed first.
        if (kindText.contains(word))
            return icon;
    }
    return kIconFolder;
}

int GetMessageIconIndex(const QString& messageClass)
{
    static const std::pair<QLatin1StringView, int> classes[] = {
        {QLatin1StringView("IPM.MAIL_READ"), kItemTypeReadMail},
        {QLatin1StringView("IPM.MAIL_HIGH_PRIORITY"), kItemTypeHighPriority},
        {QLatin1StringView("IPM.MAIL_LOW_PRIORITY"), kItemTypeLowPriority},
        {QLatin1StringView("IPM.MAIL_FLAGGED"), kItemTypeFlagged},
        {QLatin1StringView("IPM.MAIL_ATTATCHMENT"), kItemTypeWithAttachment},
        {QLatin1StringView("IPM.MAIL_REPLY"), kItemTypeReply},
        {QLatin1StringView("IPM.MAIL_FORWARD"), kItemTypeForward},
        {QLatin1StringView("IPM.CONTACT"), kItemTypeContact},
        {QLatin1StringView("IPM.TASK"), kItemTypeTask},
        {QLatin1StringView("IPM.NOTE"), kItemTypeOther},
        {QLatin1StringView("IPM.POST"), kItemTypeOther},
        {QLatin1StringView("IPM.APPO"), kItemTypeAppointment},
        {QLatin1StringView("IPM.SCHEDULE"), kItemTypeAppointment},
        {QLatin1StringView("MEETING"), kItemTypeAppointment},
        {QLatin1StringView("IPM.ACTIVITY"), kItemTypeJournal},
        {QLatin1StringView("IPM.STICK"), kItemTypeStickyNote},
        {QLatin1StringView("IPM.DIST"), kItemTypeContact},
    };
    const QString upper = messageClass.toUpper();
    // Table order decides. "IPM.SCHEDULE.MEETING.REQUEST" reaches "IPM.SCHEDULE" before "MEETING"
    // and gives kItemTypeAppointment, and "IPM.DISTLIST" gives kItemTypeContact. Unmatched
    // classes, and "IPM.NOTE" itself, give kItemTypeOther.
    for (const auto& [word, type] : classes) {
        if (upper.contains(word))
            return type;
    }
    return kItemTypeOther;
}
