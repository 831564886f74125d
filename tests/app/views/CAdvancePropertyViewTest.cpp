/*
 * Tests CAdvancePropertyView, which lists property rows and, when the current row changes, reads
 * the file named in that row's hidden path column into three tabs: 8-bit text, UTF-16 text and
 * hex. The fixture writes each value file into a temporary folder and then selects rows the way
 * the view's row-change handler expects.
 */
#include "CAdvancePropertyView.h"
#include "CHexPreviewDlg.h"
#include "CHexView.h"
#include "CTextPreviewDlg.h"

#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PropertyView : public ::testing::Test
{
protected:
    QString Write(const QString& name, const QByteArray& bytes, bool readOnly = false)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros work only in
        // functions that return void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        if (readOnly)
            file.setPermissions(QFileDevice::ReadOwner);
        return path;
    }

    void Show(int row)
    {
        m_view.Grid()->setCurrentCell(row, 0);
        // OnRowChanged is called after setting the cell, so the tabs are reloaded before the test
        // reads them.
        m_view.OnRowChanged();
    }

    QTemporaryDir m_dir;
    CAdvancePropertyView m_view;
};

TEST_F(PropertyView, ShowsTheValueFileAsHexEightBitAndUtf16Text)
{
    // Twelve bytes; the UTF-16 view stops at the zero unit, so the trailing x never shows.
    const QByteArray utf16("H\0i\0 \0\xAC\x20\0\0x\0", 12);
    m_view.AddPropertyRow(QStringLiteral("Subject"), QStringLiteral("0x0037"), QStringLiteral("PT_STRING8"),
                          QStringLiteral("Hi"), Write(QStringLiteral("ascii"), "Hello, world"));
    m_view.AddPropertyRow(QStringLiteral("Body"), QStringLiteral("0x1000"), QStringLiteral("PT_UNICODE"), QString(),
                          Write(QStringLiteral("utf16"), utf16));
    m_view.AddPropertyRow(QStringLiteral("Blob"), QStringLiteral("0x0FFF"), QStringLiteral("PT_BINARY"), QString(),
                          Write(QStringLiteral("zero"), QByteArray("\0abc", 4)));
    m_view.AddPropertyRow(QStringLiteral("Locked"), QStringLiteral("0x0E1F"), QStringLiteral("PT_BINARY"), QString(),
                          Write(QStringLiteral("locked"), "read only", true));
    EXPECT_TRUE(m_view.Grid()->isColumnHidden(CAdvancePropertyView::kPathColumn));

    Show(0);
    EXPECT_EQ(m_view.TextDlg()->Text(), QStringLiteral("Hello, world"));
    EXPECT_NE(m_view.UnicodeDlg()->Text(), QStringLiteral("Hello, world")) << "8-bit text read as UTF-16";
    EXPECT_EQ(m_view.HexDlg()->HexView()->Data(), QByteArray("Hello, world"));
    EXPECT_TRUE(m_view.HexDlg()->HexView()->LineText(0).startsWith(QStringLiteral("00000000  48 65 6C 6C 6F")));

    Show(1);
    EXPECT_EQ(m_view.UnicodeDlg()->Text(), QStringLiteral("Hi \u20AC")) << "UTF-16 up to the first zero unit";
    // The 8-bit view stops at the first zero byte, which comes right after the H.
    EXPECT_EQ(m_view.TextDlg()->Text(), QStringLiteral("H"));

    Show(2);
    EXPECT_TRUE(m_view.TextDlg()->Text().isEmpty()) << "a leading zero byte ends the 8-bit text";
    EXPECT_EQ(m_view.HexDlg()->HexView()->Data().size(), 4) << "the hex tab shows every byte";

    Show(3);
    EXPECT_EQ(m_view.TextDlg()->Text(), QStringLiteral("read only")) << "a read-only file shows";
}

TEST_F(PropertyView, AMissingFileLeavesTheTabsAsTheyWere)
{
    m_view.AddPropertyRow(QStringLiteral("A"), {}, {}, {}, Write(QStringLiteral("a"), "first"));
    // Rows B and C name a missing file and no file at all; selecting them after A must leave A's
    // text in place.
    m_view.AddPropertyRow(QStringLiteral("B"), {}, {}, {}, m_dir.filePath(QStringLiteral("missing")));
    m_view.AddPropertyRow(QStringLiteral("C"), {}, {}, {}, QString());
    Show(0);
    Show(1);
    Show(2);
    EXPECT_EQ(m_view.TextDlg()->Text(), QStringLiteral("first"));
}

} // namespace
