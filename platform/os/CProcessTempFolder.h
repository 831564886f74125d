#pragma once

#include <QString>

// The private temporary folder of this process: "olmviewer-<uid>-" and six random characters
// below a base folder ($TMPDIR or /tmp), made with mode 0700 on first use and removed when the
// process ends. No other process empties or deletes what it holds, so two viewers, two exports
// or a viewer and an export never meet in one folder.
//
// The programs this process starts (the writer, the PDF helpers) take the same folder: its path
// travels in the environment variable kEnvironmentName, and a program that finds it there, below
// the same base and private to this user, uses it instead of making its own. Such a helper also
// takes the folder as its TMPDIR (HelperEnvironment hands it down so), so that its own temporary
// files and those of the programs it starts (Ghostscript's) go with the folder.
//
// Every process that uses a folder keeps a shared lock on it while it runs. When a process makes
// its folder (at its start) it removes the folders of this user whose lock nobody holds any more:
// those of processes that ended without cleaning up (killed, crashed).
class CProcessTempFolder
{
public:
    static constexpr char kEnvironmentName[] = "OLMVIEWER_PROCESS_TMP";
    // A folder this young may still be being set up by its process; it is never taken as left
    // over.
    static constexpr int kLeftoverMinAgeSeconds = 60;

    virtual ~CProcessTempFolder() = default;

    // The folder below the base, with a trailing "/"; empty when it cannot be made. The same
    // folder for every call with the same base, made anew when it was removed meanwhile.
    static QString PathBelow(const QString& base);
    // The name prefix of this user's folders: "olmviewer-<uid>-".
    static QString NamePrefix();
    // The base of the folders for a TMPDIR value: the value itself, or, where it names such a
    // folder (as it does in the programs this process starts), the folder that holds it.
    static QString BaseOf(const QString& tmpDir);
    // The name is that of one of this user's folders: the prefix and six characters.
    static bool IsFolderName(const QString& name);
    // The path lies in a private folder of some process of this user (by its name): such a path
    // is gone once that process has ended.
    static bool IsInProcessFolder(const QString& path);
};
