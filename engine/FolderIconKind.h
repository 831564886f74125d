#pragma once

#include <QString>

// Folder icon kinds: the tree image index of a folder node, also kept as its item data.
enum FolderIconKind : int
{
    kIconCalendar = 1,
    kIconDrafts = 2,
    kIconInbox = 3,
    kIconJournal = 4,
    kIconNotes = 5,
    kIconOutbox = 6,
    kIconTasks = 8,
    kIconArchiveRoot = 9,
    kIconFolder = 10,
    kIconDeletedItems = 11,
    kIconSentItems = 12,
    kIconAddressBook = 13,
};

// The icon of a message folder level from its name, its depth and the whole folder path.
int GetFolderIconKind(const QString& path, const QString& level, int depth);
// The same with the path's part worked out once for all its levels (GetPathWordIconKind).
int GetFolderIconKind(const QString& level, int depth, int pathIcon);
// The icon that a word of the whole folder path gives ("\task\", "\calendar\", ...), else
// the plain folder icon.
int GetPathWordIconKind(const QString& path);
// The icon of a folder of the given kind text ("address book", "calendar", "tasks", "notes").
int GetKindIconIndex(const QString& kindText);
// The list icon of an item from its message class: an ItemType.
int GetMessageIconIndex(const QString& messageClass);
