/*
 * Parses /proc-style mountinfo text into a CMountTable and asks it for the file system type and
 * network status of paths. The sample table has nested mounts, a mount point with an octal-escaped
 * blank, optional fields of varying count and a malformed line. Lookups use the deepest mount
 * point that contains the path, and network status follows the type of that mount, with a
 * double-slash path counted as network.
 */
#include "CMountTable.h"

#include <gtest/gtest.h>

namespace {

// Each line lists the mount ID, parent ID, device, root, mount point, options and any optional
// fields; after the " - " separator come the type, the source and the super options. "\040" is an
// octal escape for a blank, and the malformed line has to be skipped.
const char* const kMountInfo = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                               "30 22 0:25 / /home rw shared:2 - xfs /dev/sda2 rw\n"
                               "41 30 0:40 / /home/u/net rw - nfs4 server:/export rw\n"
                               "42 41 0:41 / /home/u/net/local rw - tmpfs tmpfs rw\n"
                               "43 30 0:42 / /home/u/My\\040Share rw - cifs //nas/share rw\n"
                               "44 30 0:43 / /home/u/ssh rw shared:9 master:3 - fuse.sshfs u@host: rw\n"
                               "malformed line\n";

} // namespace

TEST(CMountTable, FindsTheDeepestMountOfAPath)
{
    const CMountTable table = CMountTable::FromText(QString::fromLatin1(kMountInfo));
    EXPECT_EQ(table.FileSystemTypeOf(QStringLiteral("/etc/x.olm")), QStringLiteral("ext4"));
    EXPECT_EQ(table.FileSystemTypeOf(QStringLiteral("/home/u/x.olm")), QStringLiteral("xfs"));
    EXPECT_EQ(table.FileSystemTypeOf(QStringLiteral("/home/u/net/a/x.olm")), QStringLiteral("nfs4"));
    EXPECT_EQ(table.FileSystemTypeOf(QStringLiteral("/home/u/net/local/x.olm")), QStringLiteral("tmpfs"));
    // /home/u/network only shares characters with /home/u/net, so it falls back to the /home
    // mount; matching goes by whole path components.
    EXPECT_EQ(table.FileSystemTypeOf(QStringLiteral("/home/u/network/x.olm")), QStringLiteral("xfs"));
    // Decoding the \040 escape is what lets the plain blank match the cifs mount.
    EXPECT_EQ(table.FileSystemTypeOf(QStringLiteral("/home/u/My Share/x.olm")), QStringLiteral("cifs"));
}

TEST(CMountTable, TellsNetworkPaths)
{
    const CMountTable table = CMountTable::FromText(QString::fromLatin1(kMountInfo));
    const std::pair<const char*, bool> cases[] = {
        {"/home/u/x.olm", false},
        {"/home/u/net/x.olm", true},
        {"/home/u/net/local/x.olm", false},
        {"/home/u/My Share/x.olm", true},
        {"/home/u/ssh/x.olm", true},
        {"//nas/share/x.olm", true},
        {"/tmp/x.olm", false},
    };
    for (const auto& [path, network] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(table.IsNetworkPath(QString::fromLatin1(path)), network);
    }
    EXPECT_TRUE(CMountTable::IsNetworkType(QStringLiteral("smb3")));
    EXPECT_FALSE(CMountTable::IsNetworkType(QStringLiteral("btrfs")));
}

// Reads the real mounts of the running process; only "/" is certain to have a type there.
TEST(CMountTable, ReadsThisProcessMounts)
{
    const CMountTable table = CMountTable::FromSystem();
    EXPECT_FALSE(table.FileSystemTypeOf(QStringLiteral("/")).isEmpty());
}
