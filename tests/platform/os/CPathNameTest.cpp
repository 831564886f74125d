/*
 * Checks how CPathName splits a path into folder, title, extension and folder segments, and how it
 * rebuilds the full path. The cases cover quoting, backslashes, double dots and missing names,
 * plus paths longer than 260 characters. The second constructor flag treats the last name as a
 * folder, and the third splits trailing arguments into CPathSwitch entries. CPathSwitch formatting
 * and AddTrailingSlash are checked on their own.
 */
#include "CPathName.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One row of expectations for a path: the folder with its trailing slash, title, extension, the
// relative flag, each folder segment in order and the rebuilt full path.
struct PathCase
{
    const char* text;
    const char* folder;
    const char* title;
    const char* extension;
    bool relative;
    std::vector<const char*> segments;
    const char* fullPath;
};

} // namespace

TEST(CPathName, SplitsPathsIntoFolderTitleAndExtension)
{
    // The title ends at the last dot, so name.tar.olm has title name.tar, and a dot inside a
    // folder name is not an extension. Surrounding quotes are dropped, a backslash is an ordinary
    // character, and a bare name counts as neither folder nor relative.
    const PathCase cases[] = {
        {"/mail/box.olm", "/mail/", "box", "olm", false, {"mail"}, "/mail/box.olm"},
        {"//server/share/box.olm",
         "//server/share/",
         "box",
         "olm",
         false,
         {"server", "share"},
         "//server/share/box.olm"},
        {"mail/box.olm", "mail/", "box", "olm", true, {"mail"}, "mail/box.olm"},
        {"box", "", "box", "", false, {}, "box"},
        {"/a/b.c/Archive.OLM", "/a/b.c/", "Archive", "OLM", false, {"a", "b.c"}, "/a/b.c/Archive.OLM"},
        {"/x/name.tar.olm", "/x/", "name.tar", "olm", false, {"x"}, "/x/name.tar.olm"},
        {"\"/with blank/x.olm\"", "/with blank/", "x", "olm", false, {"with blank"}, "/with blank/x.olm"},
        {"/back\\slash/x.olm", "/back\\slash/", "x", "olm", false, {"back\\slash"}, "/back\\slash/x.olm"},
        {"", "", "", "", false, {}, ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.text);
        CPathName path(QString::fromUtf8(c.text), false, false);
        EXPECT_EQ(path.GetDriveAndFolder(), QString::fromUtf8(c.folder));
        EXPECT_TRUE(path.GetDrive().isEmpty());
        EXPECT_EQ(path.GetTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(path.GetExtension(), QString::fromUtf8(c.extension));
        EXPECT_EQ(path.IsRelative(), c.relative);
        EXPECT_FALSE(path.IsAbsoluteWithDrive());
        EXPECT_EQ(path.GetFolderCount(), qsizetype(c.segments.size()));
        for (int i = 0; i < int(c.segments.size()); ++i)
            EXPECT_EQ(path.GetFolder(i), QString::fromUtf8(c.segments.at(std::size_t(i))));
        // Index -1 returns the whole folder part, and an index one past the last segment returns
        // an empty string.
        EXPECT_EQ(path.GetFolder(-1), QString::fromUtf8(c.folder));
        EXPECT_EQ(path.GetFolder(int(c.segments.size())), QString());
        EXPECT_EQ(path.GetFullPath(), QString::fromUtf8(c.fullPath));
    }
}

TEST(CPathName, NamesWithoutExtensionHaveNoDot)
{
    CPathName path(QStringLiteral("box"), false, false);
    EXPECT_EQ(path.GetFileName(), QStringLiteral("box"));
    EXPECT_EQ(path.GetExtensionWithDot(), QString());
    EXPECT_TRUE(path.HasFileName());
    EXPECT_FALSE(CPathName(QStringLiteral("/only/folder/"), false, false).HasFileName());
}

TEST(CPathName, KeepsLongPathsWhole)
{
    // One "deep" segment plus 60 "folder" segments gives the 61 folders expected below.
    const QString longPath =
        QStringLiteral("/deep") + QStringLiteral("/folder").repeated(60) + QStringLiteral("/x.olm");
    ASSERT_GT(longPath.size(), 260);
    CPathName path(longPath, false, false);
    EXPECT_EQ(path.GetFullPath(), longPath);
    EXPECT_EQ(path.GetFolderCount(), 61);
}

TEST(CPathName, FolderFlagMakesTheLastNameAFolder)
{
    CPathName path(QStringLiteral("/a/b.c"), true, false);
    EXPECT_EQ(path.GetDriveAndFolder(), QStringLiteral("/a/b.c/"));
    EXPECT_FALSE(path.HasFileName());
    EXPECT_EQ(path.GetFolderCount(), 2);
}

TEST(CPathName, SplitsArgumentsIntoSwitches)
{
    // The quoted program path may contain blanks. "/o" takes the quoted value "a b", and "-v" has
    // no value.
    CPathName path(QStringLiteral("\"/opt/Program Files/x\" /o \"a b\" -v"), false, true);
    EXPECT_EQ(path.GetDriveAndFolder(), QStringLiteral("/opt/Program Files/"));
    EXPECT_EQ(path.GetFileName(), QStringLiteral("x"));
    ASSERT_EQ(path.GetSwitchCount(), 2);
    // The second argument picks the switch name (true) or its value (false).
    EXPECT_EQ(path.GetSwitch(0, true), QStringLiteral("o"));
    EXPECT_EQ(path.GetSwitch(0, false), QStringLiteral("a b"));
    EXPECT_EQ(path.GetSwitch(1, true), QStringLiteral("v"));
    EXPECT_EQ(path.GetSwitch(1, false), QString());
    EXPECT_EQ(path.GetSwitch(2, true), QString());
    // Index -1 with false returns the raw argument text after the path.
    EXPECT_EQ(path.GetSwitch(-1, false), QStringLiteral("/o \"a b\" -v"));
    // The rebuilt path is left unquoted, while the switches are reformatted with their values
    // quoted again.
    EXPECT_EQ(path.GetPath(true, false), QStringLiteral("/opt/Program Files/x /o \"a b\" -v"));
}

TEST(CPathName, SwitchesFormatWithPrefixAndQuotedValues)
{
    // SetName takes the prefix from the first character and removes blanks from the name, so "/out
    // put" becomes "output". Format puts a leading blank before each switch and quotes a value
    // only when it holds a blank.
    CPathSwitch entry;
    entry.SetName(QStringLiteral("-v"));
    EXPECT_EQ(entry.m_cPrefix, QLatin1Char('-'));
    EXPECT_EQ(entry.Format(), QStringLiteral(" -v"));
    entry.SetName(QStringLiteral("/out put"));
    entry.m_strValue = QStringLiteral("a b");
    EXPECT_EQ(entry.Format(), QStringLiteral(" /output \"a b\""));
    entry.m_strValue = QStringLiteral("ab");
    EXPECT_EQ(entry.Format(), QStringLiteral(" /output ab"));
}

TEST(CPathName, AddsATrailingSlashOnlyWhereMissing)
{
    EXPECT_EQ(CPathName::AddTrailingSlash(QStringLiteral("/data")), QStringLiteral("/data/"));
    EXPECT_EQ(CPathName::AddTrailingSlash(QStringLiteral("/data/")), QStringLiteral("/data/"));
    EXPECT_EQ(CPathName::AddTrailingSlash(QString()), QString());
    // Only a forward slash counts as the trailing separator, and an empty path stays empty.
    EXPECT_EQ(CPathName::AddTrailingSlash(QStringLiteral("data\\")), QStringLiteral("data\\/"));
}
