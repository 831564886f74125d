/*
 * Checks CWin32Handle on files in a private temporary folder. A second exclusive read open is
 * refused until the first handle closes. Missing files and closed handles return -1 for size and
 * reads. Positioned reads come back short at the end of the file. Writes append while WriteAt
 * patches in place, and a moved handle keeps the open file and leaves its source closed.
 */
#include "CWin32Handle.h"

#include "PrivateTmpDirTest.h"

namespace {

class Win32Handle : public PrivateTmpDirTest
{
protected:
    // Writes the bytes to file.bin under Base(); the QFile closes when the method returns, so the
    // data is on disk before the path is used.
    QString MakeFile(const QByteArray& bytes)
    {
        const QString path = Base() + QStringLiteral("/file.bin");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

} // namespace

TEST_F(Win32Handle, ASecondExclusiveOpenFailsUntilTheFirstCloses)
{
    const QString path = MakeFile("0123456789");
    CWin32Handle first;
    ASSERT_TRUE(first.OpenExclusiveRead(path));
    CWin32Handle second;
    EXPECT_FALSE(second.OpenExclusiveRead(path));
    EXPECT_FALSE(second.IsOpen());
    first.Close();
    EXPECT_TRUE(second.OpenExclusiveRead(path));
}

TEST_F(Win32Handle, MissingFilesDoNotOpen)
{
    CWin32Handle handle;
    EXPECT_FALSE(handle.OpenExclusiveRead(Base() + QStringLiteral("/missing")));
    // A handle that never opened reports -1 both for its size and for reads.
    EXPECT_EQ(handle.Size(), -1);
    char byte = 0;
    EXPECT_EQ(handle.ReadAt(0, &byte, 1), -1);
}

TEST_F(Win32Handle, ReadsAtOffsetsAndShortAtTheEnd)
{
    const QString path = MakeFile("0123456789");
    CWin32Handle handle;
    ASSERT_TRUE(handle.OpenExclusiveRead(path));
    EXPECT_EQ(handle.Size(), 10);
    char buffer[8] = {};
    // Only 4 of the 8 bytes asked for lie past offset 6 of 10, so the read comes back short with
    // "6789".
    EXPECT_EQ(handle.ReadAt(6, buffer, 8), 4);
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("6789"));
    // Reading at the end returns 0, while a negative offset is an error and returns -1.
    EXPECT_EQ(handle.ReadAt(10, buffer, 8), 0);
    EXPECT_EQ(handle.ReadAt(-1, buffer, 8), -1);
}

TEST_F(Win32Handle, WritesAppendAndPatch)
{
    CWin32Handle handle;
    const QString path = Base() + QStringLiteral("/out.bin");
    ASSERT_TRUE(handle.CreateReadWrite(path));
    EXPECT_TRUE(handle.Write("hello world", 11));
    // WriteAt patches offset 0 without moving the append position, so the later "!" still lands
    // after "world" and gives "Jello world!".
    EXPECT_TRUE(handle.WriteAt(0, "J", 1));
    CWin32Handle moved(std::move(handle));
    // Moving the handle leaves the source closed while the new handle keeps writing to the same
    // file.
    EXPECT_FALSE(handle.IsOpen());
    EXPECT_TRUE(moved.Write("!", 1));
    moved.Close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Jello world!"));
}
