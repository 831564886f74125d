/*
 * Tests the history combo box, which keeps a most-recent-first list of texts under numbered
 * profile keys (the prefix followed by 0, 1, ...) and its current text under the bare prefix. The
 * fixture's ProfileScope gives the helpers direct access to the profile, so stored keys can be set
 * up and checked without going through the combo. Tests cover loading, which stops at the first
 * empty value, adding with case-insensitive de-duplication and a cap of ten, saving with deletion
 * of stale trailing keys, prefix completion while typing, and serialising to a data stream.
 */
#include "CHistoryCombo.h"

#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QLineEdit>
#include <QTest>

namespace {

// Section and prefix used by both the helpers and the combo; entry keys are the prefix plus an
// index, e.g. "Edb File3".
const QString kSection = QStringLiteral("Quenso Info 1");
const QString kPrefix = QStringLiteral("Edb File");

class CHistoryComboTest : public testing::Test
{
protected:
    void Write(int index, const QString& value)
    {
        m_scope.Profile().WriteProfileString(kSection, kPrefix + QString::number(index), value);
    }
    // A missing key reads as "-", so a deleted value can be told apart from an empty one.
    QString Read(const QString& key) { return m_scope.Profile().GetProfileString(kSection, key, QStringLiteral("-")); }
    QStringList Items() const
    {
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items.append(combo.itemText(i));
        return items;
    }

    ProfileScope m_scope;
    CHistoryCombo combo;
};

} // namespace

TEST_F(CHistoryComboTest, LoadsUpToTheFirstEmptyValueAndRestoresTheCurrentText)
{
    Write(0, QStringLiteral("a"));
    // Index 1 is empty, so loading stops there and "c" at index 2 is never read.
    Write(1, QString());
    Write(2, QStringLiteral("c"));
    // The bare prefix holds the current text, here differing from entry "a" only in letter case.
    m_scope.Profile().WriteProfileString(kSection, kPrefix, QStringLiteral("A"));
    // LoadHistory returns the stored current text as written, even though the combo then selects
    // the matching entry.
    EXPECT_EQ(combo.LoadHistory(kSection, kPrefix), QStringLiteral("A"));
    EXPECT_EQ(Items(), QStringList{QStringLiteral("a")});
    // The equal entry (ignoring case) is selected rather than the text put in.
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.currentText(), QStringLiteral("a"));
}

TEST_F(CHistoryComboTest, ReadsAtMostTheMaximumAndIgnoresEmptyBindings)
{
    for (int i = 0; i < 12; ++i)
        Write(i, QStringLiteral("/path/%1").arg(i));
    combo.addItem(QStringLiteral("kept"));
    // An empty section loads nothing and returns an empty string, and the item already in the
    // combo is kept.
    EXPECT_EQ(combo.LoadHistory(QString(), kPrefix), QString());
    EXPECT_EQ(Items(), QStringList{QStringLiteral("kept")});
    combo.LoadHistory(kSection, kPrefix, false);
    // Twelve values are stored but only indexes 0 to 9 are read.
    EXPECT_EQ(combo.count(), 10);
    EXPECT_EQ(combo.itemText(9), QStringLiteral("/path/9"));
}

TEST_F(CHistoryComboTest, AddingKeepsOneEntryPerTextAndDropsTheOldest)
{
    for (int i = 0; i < 10; ++i)
        combo.AddToHistory(QStringLiteral("/p%1").arg(i));
    EXPECT_EQ(combo.count(), 10);
    // The eleventh text goes to index 0, whose index is returned; the oldest, /p0 at the bottom,
    // is removed, so the count stays ten.
    EXPECT_EQ(combo.AddToHistory(QStringLiteral("/p10")), 0);
    EXPECT_EQ(combo.count(), 10);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("/p10"));
    EXPECT_EQ(combo.findText(QStringLiteral("/p0")), -1);

    combo.AddToHistory(QStringLiteral("/x"));
    // The text is trimmed and compared without case, so "/X" replaces "/x" at the top instead of
    // adding a second entry and the newest spelling is kept.
    combo.AddToHistory(QStringLiteral("  /X  "));
    EXPECT_EQ(combo.itemText(0), QStringLiteral("/X"));
    EXPECT_EQ(combo.findText(QStringLiteral("/x"), Qt::MatchFixedString | Qt::MatchCaseSensitive), -1);
    EXPECT_EQ(combo.count(), 10);
    EXPECT_EQ(combo.currentIndex(), 0);
}

TEST_F(CHistoryComboTest, SavingDeletesTheTrailingValuesOfALongerHistory)
{
    for (int i = 0; i < 5; ++i)
        Write(i, QStringLiteral("/old/%1").arg(i));
    // Indexes 5 and 6 are unset, so loading reads only /old/0 to /old/4 and index 7 lies beyond
    // the loaded history.
    Write(7, QStringLiteral("/beyond/a/gap"));
    combo.LoadHistory(kSection, kPrefix);
    // Cutting to two entries makes the saved history shorter than the five values on disk.
    while (combo.count() > 2)
        combo.removeItem(combo.count() - 1);
    combo.setEditText(QStringLiteral("/new"));
    // With true, the edit text /new is saved at index 0 ahead of the two kept entries and also
    // under the bare prefix; indexes 3 and 4 are deleted.
    combo.SaveHistory(true);
    EXPECT_EQ(Read(kPrefix + QStringLiteral("0")), QStringLiteral("/new"));
    EXPECT_EQ(Read(kPrefix + QStringLiteral("1")), QStringLiteral("/old/0"));
    EXPECT_EQ(Read(kPrefix + QStringLiteral("2")), QStringLiteral("/old/1"));
    EXPECT_EQ(Read(kPrefix + QStringLiteral("3")), QStringLiteral("-"));
    EXPECT_EQ(Read(kPrefix + QStringLiteral("4")), QStringLiteral("-"));
    // The deletion stops at the first missing value.
    EXPECT_EQ(Read(kPrefix + QStringLiteral("7")), QStringLiteral("/beyond/a/gap"));
    EXPECT_EQ(Read(kPrefix), QStringLiteral("/new"));

    CHistoryCombo reloaded;
    reloaded.LoadHistory(kSection, kPrefix);
    // /new and the two kept entries; the deleted index 3 stops the load before /beyond/a/gap.
    EXPECT_EQ(reloaded.count(), 3);
    EXPECT_EQ(reloaded.currentText(), QStringLiteral("/new"));
}

TEST_F(CHistoryComboTest, CompletesAnExactPrefixOnlyAndNotAfterBackspace)
{
    combo.addItem(QStringLiteral("/x/cut60.olm"));
    combo.addItem(QStringLiteral("/srv/mail"));
    // The edit field starts empty so the typed keys build the whole text.
    combo.setEditText(QString());
    QLineEdit* edit = combo.lineEdit();
    QTest::keyClicks(edit, QStringLiteral("/x/c"));
    // "/x/c" is an exact prefix of the first item only, so the rest is filled in and left selected
    // for the next keystroke to replace.
    EXPECT_EQ(edit->text(), QStringLiteral("/x/cut60.olm"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("ut60.olm"));
    // Backspace takes the completed part away and does not complete again.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("/x/c"));
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(edit->text(), QStringLiteral("/x/cx"));
    EXPECT_FALSE(edit->hasSelectedText());

    // Another letter case names another file: the text stays as typed.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("/x/Corrupted.olm"));
    EXPECT_EQ(edit->text(), QStringLiteral("/x/Corrupted.olm"));
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(combo.currentText(), QStringLiteral("/x/Corrupted.olm"));

    // With m_bAutoComplete cleared, "/s" stays as typed instead of completing to "/srv/mail".
    combo.m_bAutoComplete = false;
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("/s"));
    EXPECT_EQ(edit->text(), QStringLiteral("/s"));
}

TEST_F(CHistoryComboTest, SerializesEntriesAndTheCurrentText)
{
    combo.addItem(QStringLiteral("/a"));
    combo.addItem(QStringLiteral("/b"));
    combo.setEditText(QStringLiteral("/c"));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Written with true and read back with false; the stream carries the two items and the
        // edit text /c.
        combo.Serialize(out, true);
    }
    CHistoryCombo copy;
    QDataStream in(bytes);
    copy.Serialize(in, false);
    // The edit text comes back as a third entry, at index 0, and is the current text.
    EXPECT_EQ(copy.count(), 3);
    EXPECT_EQ(copy.itemText(0), QStringLiteral("/c"));
    EXPECT_EQ(copy.currentText(), QStringLiteral("/c"));
}
