#pragma once

#include <QString>

// The user's temporary folder, with a trailing "/": a private folder of this user (mode
// 0700, owned by the user, not a symbolic link) below $TMPDIR or /tmp, created on demand.
// The fixed temporary names of the engine live in it, out of reach of other users.
QString GetTempFolderPath();

// Creates every level of a folder and returns it unchanged; for an empty text, creates and
// returns the per-run folder "tempqz32125/" of the temporary folder.
QString EnsureTempFolder(const QString& folder);

// The folder of the files the program hands to its writer program ("Temp/" in the user's data
// folder of the program, with a trailing "/"), created level by level when missing; empty when
// it cannot be made.
QString GetAppTempFolder();
