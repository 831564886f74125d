#pragma once

#include <QProcessEnvironment>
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

// The environment for a helper program this process starts (the writer, the PDF chain,
// Ghostscript): this process's own, with the private folder handed down and named as TMPDIR, so
// that nothing the helper or the programs it starts keep there outlives this process. Programs
// started for the user (a viewer for an attachment) keep the user's TMPDIR: they may outlive it.
QProcessEnvironment HelperEnvironment();
