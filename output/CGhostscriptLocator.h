#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One Ghostscript found on the PATH: the program, the version it reports and the folders it
// searches for its library files.
struct CGhostscriptInstall
{
    QString program;
    QString version;
    QStringList libraryFolders;
};

// Finds Ghostscript the way a user's shell would: every "gs" on the PATH, in PATH order. A
// candidate counts only when it runs and reports its version.
class CGhostscriptLocator
{
public:
    // The executables named "gs" in the folders of `pathVariable` (":"-separated), in order.
    static QStringList Candidates(const QString& pathVariable);
    // The first candidate that runs and reports a version; none when there is none.
    static std::optional<CGhostscriptInstall> FindFirst(const QString& pathVariable);
    // Asks one program for its version and library folders; none when it does not answer.
    static std::optional<CGhostscriptInstall> Probe(const QString& program);
    // The folders of the "Search path:" block of `gs -h` output that exist, in order, once each.
    static QStringList ParseSearchPath(const QString& helpText);

private:
    static bool Run(const QString& program, const QStringList& arguments, QString& output);
};
