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

// Texts of classifications are shared from one entry to the next: equal data is equal text.
inline bool SameText(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// An entry name lower-cased as the index keeps it, so that names found elsewhere (attachment
// URLs) compare with it.
QString LowerCasedEntryName(const QString& name);

// The name holds a word of the OLM folder layout (message folders, tasks, address books,
// calendars, notes), in any case: a local header with such a name is an entry of the archive,
// not bytes inside an entry's data that happen to look like one.
bool NameHasOlmFolderWord(const QString& name);
