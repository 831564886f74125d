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
// The same in two steps, for the levels of one path: the icon a word of the whole path gives
// (kIconFolder for none), worked out once, then each level's icon from it.
int GetPathWordIconKind(const QString& path);
int GetLevelIconKind(const QString& level, int depth, int pathWordIcon);
// The icon of a folder of the given kind text ("address book", "calendar", "tasks", "notes").
int GetKindIconIndex(const QString& kindText);
// The list icon (item type) of an item from its message class.
int GetMessageIconIndex(const QString& messageClass);
