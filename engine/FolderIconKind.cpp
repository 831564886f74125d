#include "FolderIconKind.h"

#include <QLatin1StringView>

#include <utility>

int GetFolderIconKind(const QString& path, const QString& level, int depth)
{
    return GetLevelIconKind(level, depth, GetPathWordIconKind(path));
}

int GetPathWordIconKind(const QString& path)
{
    static const std::pair<QLatin1StringView, int> pathWords[] = {
        {QLatin1StringView("\\TASK\\"), kIconTasks},        {QLatin1StringView("\\ADDRESS BOOK\\"), kIconAddressBook},
        {QLatin1StringView("\\CALENDAR\\"), kIconCalendar}, {QLatin1StringView("\\NOTES\\"), kIconNotes},
        {QLatin1StringView("IPF.JOURNA"), kIconJournal},
    };
    const QString upper = path.toUpper();
    for (const auto& [word, icon] : pathWords) {
        if (upper.contains(word))
            return icon;
    }
    return kIconFolder;
}

int GetLevelIconKind(const QString& level, int depth, int pathWordIcon)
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
        if (level.compare(name, Qt::CaseInsensitive) == 0)
            return specialDepth ? icon : kIconFolder;
    }
    return pathWordIcon;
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
        if (kindText.contains(word))
            return icon;
    }
    return kIconFolder;
}

int GetMessageIconIndex(const QString& messageClass)
{
    static const std::pair<QLatin1StringView, int> classes[] = {
        {QLatin1StringView("IPM.MAIL_READ"), 1},
        {QLatin1StringView("IPM.MAIL_HIGH_PRIORITY"), 2},
        {QLatin1StringView("IPM.MAIL_LOW_PRIORITY"), 3},
        {QLatin1StringView("IPM.MAIL_FLAGGED"), 4},
        {QLatin1StringView("IPM.MAIL_ATTATCHMENT"), 5},
        {QLatin1StringView("IPM.MAIL_REPLY"), 6},
        {QLatin1StringView("IPM.MAIL_FORWARD"), 7},
        {QLatin1StringView("IPM.CONTACT"), 11},
        {QLatin1StringView("IPM.TASK"), 9},
        {QLatin1StringView("IPM.NOTE"), 0},
        {QLatin1StringView("IPM.POST"), 0},
        {QLatin1StringView("IPM.APPO"), 10},
        {QLatin1StringView("IPM.SCHEDULE"), 10},
        {QLatin1StringView("MEETING"), 10},
        {QLatin1StringView("IPM.ACTIVITY"), 8},
        {QLatin1StringView("IPM.STICK"), 12},
        {QLatin1StringView("IPM.DIST"), 11},
    };
    const QString upper = messageClass.toUpper();
    for (const auto& [word, type] : classes) {
        if (upper.contains(word))
            return type;
    }
    return 0;
}
