#pragma once

#include "EntryClassification.h"

// Where an entry read through the kit's ZIP object is filed, decided from its name alone.
// Folder paths start at the first "com.microsoft.__messages" level (kept as the first
// level) or at the kind word ("address book", "calendar", "tasks", "notes"); entries below
// "calendars" and entries outside those words are not filed. kindText stays empty: the
// icons come from the path.
EntryClassification ClassifyKitZipEntryName(const QString& name);
