#pragma once

#include <QString>

// Where an archive entry is filed, decided from its path alone.
struct EntryClassification
{
    bool indexed = false;
    QString folderPath; // lower-cased, "\"-separated, ending in "\"
    QString kindText;   // empty for message folders, else "address book", "calendar", "tasks", "notes"
    bool attachment = false;
    QString entryName; // attachments: the whole lower-cased entry path
};

EntryClassification ClassifyEntryName(const QString& name);

// Names of real entries are folder paths of a few hundred bytes; a longer one is damage and
// its entry is not indexed (its folder levels would make a tree of thousands of nodes).
inline constexpr int kMaxEntryNameBytes = 4096;

// An entry name lower-cased as the index keeps it, so that names found elsewhere (attachment
// URLs) compare with it.
QString LowerCasedEntryName(const QString& name);
