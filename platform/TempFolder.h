#pragma once

#include <QString>

// The user's temporary folder, with a trailing "/": a private folder of this user (mode
// 0700, owned by the user, not a symbolic link) below $TMPDIR or /tmp, created on demand.
// The fixed temporary names of the engine live in it, out of reach of other users.
QString GetTempFolderPath();

// Creates every level of a folder and returns it unchanged; for an empty text, creates and
// returns the per-run folder "tempqz32125/" of the temporary folder.
QString EnsureTempFolder(const QString& folder);

// The folder of the files the viewer hands to its writer program (the status file), with a
// trailing "/": "Temp/" in this program's data folder below the user's data home
// ($XDG_DATA_HOME, by default ~/.local/share, then "olmviewer/"), created level by level and
// closed to other users; empty when it cannot be made. The name does not depend on the running
// program's own name, so the viewer and the writer program meet in the same folder.
QString GetAppTempFolder();

// The status file of the item handed to the writer, in GetAppTempFolder().
inline constexpr char kWriterStatusFileName[] = "11comtextqz.t";
