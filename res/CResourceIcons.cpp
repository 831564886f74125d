/*
 * Maps folder-kind and item-type indexes to SVG paths in the Qt resource file and builds icons
 * from them, with the range check in one template shared by both tables.
 */
#include "CResourceIcons.h"

#include <array>

namespace {

// The position is the kind number, so the array order is the mapping itself, and adding an entry
// also raises FolderKindCount.
constexpr std::array<const char*, 15> kFolderKinds = {
    ":/icons/folders/00-mailbox.svg", ":/icons/folders/01-calendar.svg", ":/icons/folders/02-drafts.svg",
    ":/icons/folders/03-inbox.svg",   ":/icons/folders/04-journal.svg",  ":/icons/folders/05-notes.svg",
    ":/icons/folders/06-outbox.svg",  ":/icons/folders/07-junk.svg",     ":/icons/folders/08-tasks.svg",
    ":/icons/folders/09-archive.svg", ":/icons/folders/10-folder.svg",   ":/icons/folders/11-deleted.svg",
    ":/icons/folders/12-sent.svg",    ":/icons/folders/13-contacts.svg", ":/icons/folders/14-folder-open.svg"};

// Journal, task, appointment, note and contact items share the folder kinds' pictures.
constexpr std::array<const char*, 14> kItemTypes = {
    ":/icons/items/00-item.svg",       ":/icons/items/01-mail-read.svg",    ":/icons/items/02-mail-high.svg",
    ":/icons/items/03-mail-low.svg",   ":/icons/items/04-mail-flagged.svg", ":/icons/items/05-mail-attachment.svg",
    ":/icons/items/06-mail-reply.svg", ":/icons/items/07-mail-forward.svg", ":/icons/folders/04-journal.svg",
    ":/icons/folders/08-tasks.svg",    ":/icons/folders/01-calendar.svg",   ":/icons/items/11-contact.svg",
    ":/icons/folders/05-notes.svg",    ":/icons/folders/13-contacts.svg"};

// N comes from the array, so the bound follows each table's length.
template <std::size_t N>
QIcon IconAt(const std::array<const char*, N>& paths, int index)
{
    // The negative check comes first because the unsigned conversion would wrap a negative index
    // to a huge value.
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return {};
    return QIcon(QString::fromLatin1(paths[static_cast<std::size_t>(index)]));
}

} // namespace

QIcon CResourceIcons::FolderKind(int kind)
{
    return IconAt(kFolderKinds, kind);
}

QIcon CResourceIcons::ItemType(int type)
{
    return IconAt(kItemTypes, type);
}

int CResourceIcons::FolderKindCount()
{
    return static_cast<int>(kFolderKinds.size());
}

int CResourceIcons::ItemTypeCount()
{
    return static_cast<int>(kItemTypes.size());
}

// The path is not checked against the resources before the icon is built.
QIcon CResourceIcons::Named(const QString& resourcePath)
{
    return QIcon(resourcePath);
}

QIcon CResourceIcons::Application()
{
    return QIcon(QStringLiteral(":/icons/app.svg"));
}
