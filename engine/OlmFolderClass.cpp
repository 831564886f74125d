/*
 * Maps between Outlook container class texts, folder kind numbers and tree icon numbers, and
 * derives a PST file name from an archive path. FolderKindFromClass matches class names as
 * substrings in upper case; ContainerClassForImage switches on the icon number.
 */
#include "OlmFolderClass.h"

#include <algorithm>
#include <array>
#include <utility>

int FolderKindFromClass(const QString& containerClass)
{
    // The first entry contained in the text wins, so "IPF.NOTE.X" gives 1. "IPF.JOURNA" also
    // matches any longer class that begins with it.
    static const std::array<std::pair<QLatin1String, int>, 6> kKinds = {{
        {QLatin1String("IPF.NOTE"), 1},
        {QLatin1String("IPF.TASK"), 2},
        {QLatin1String("IPF.CONTACT"), 3},
        {QLatin1String("IPF.APPOINT"), 4},
        {QLatin1String("IPF.STICKY"), 5},
        {QLatin1String("IPF.JOURNA"), 6},
    }};
    // Upper-casing makes the match case-blind: "ipf.task" gives 2.
    const QString upper = containerClass.toUpper();
    for (const auto& [name, kind] : kKinds) {
        if (upper.contains(name)) {
            return kind;
        }
    }
    return 1;
}

QString ContainerClassForImage(int image)
{
    switch (image) {
    case 1:
        return QStringLiteral("IPF.APPOINT");
    case 5:
        return QStringLiteral("IPF.STICKY");
    case 8:
        return QStringLiteral("IPF.TASK");
    case 13:
        return QStringLiteral("IPF.CONTACT");
    default:
        // Any icon number not listed above falls back to the mail class.
        return QStringLiteral("IPF.NOTE");
    }
}

QString DefaultPstNameFor(const QString& archivePath, bool withPrefix, const QString& prefix)
{
    // Paths on disk use "/"; a "\" is taken as a separator too.
    const qsizetype cut =
        std::max(archivePath.lastIndexOf(QLatin1Char('/')), archivePath.lastIndexOf(QLatin1Char('\\')));
    // mid keeps the separator itself, which the next two lines remove. Worked example:
    // "/home/a/Mail.olm" becomes "/Mail.olm", then "MAIL.OLM", then "MAIL.PST".
    QString name = cut < 0 ? archivePath : archivePath.mid(cut);
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    name = name.toUpper();
    // Because this runs after upper-casing, ".olm" in any case matches, and every occurrence is
    // replaced.
    name.replace(QLatin1String(".OLM"), QLatin1String(".PST"));
    return withPrefix ? prefix + name : name;
}
