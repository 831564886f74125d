#pragma once

#include <QString>

// The user's temporary folder, with a trailing "/": the private folder of this process (mode
// 0700, a fresh unpredictable name below $TMPDIR or /tmp, removed when the process ends; see
// CProcessTempFolder), shared only with the programs this process starts. The fixed temporary
// names of the engine live in it, out of reach of other users and of the user's other processes.
// Empty when it cannot be made.
QString GetTempFolderPath();

// Creates every level of a folder and returns it unchanged; for an empty text, creates and
// returns the per-run folder "tempqz32125/" of the temporary folder.
QString EnsureTempFolder(const QString& folder);

// The status file of the item handed to the writer program, in GetTempFolderPath(), which the
// writer shares with the viewer that started it.
inline constexpr char kWriterStatusFileName[] = "11comtextqz.t";
