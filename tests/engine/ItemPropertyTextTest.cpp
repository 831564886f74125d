/*
 * Checks the helpers that keep item properties as text lines of the form "<ITEM>name :
 * value</ITEM>" followed by CRLF. The tests cover writing lines, counting them, reading one back
 * by index, splitting it at its first " : ", stripping tags and rewriting date values for display.
 */
#include "ItemPropertyText.h"
#include "ItemTestSupport.h"

#include <gtest/gtest.h>

TEST(ItemPropertyText, LinesAreWrittenAndReadBack)
{
    // AppendItemLine takes the value before the name.
    QString text = AppendItemLine(QString(), QStringLiteral("Room 4"), QStringLiteral("Location"));
    text = AppendItemLine(text, QString(), QStringLiteral("Categories")); // empty values leave no line
    text = AppendItemLine(text, QStringLiteral("a : b"), QStringLiteral("Note"));
    EXPECT_EQ(text, QStringLiteral("<ITEM>Location : Room 4</ITEM>\r\n<ITEM>Note : a : b</ITEM>\r\n"));

    EXPECT_EQ(GetItemTextCount(text), 2);
    EXPECT_EQ(GetItemTextCount(QString()), 0);
    EXPECT_EQ(GetItemTextLine(text, 0), QStringLiteral("Location : Room 4"));
    EXPECT_EQ(GetItemTextLine(text, 1), QStringLiteral("Note : a : b"));
    // An index past the last line gives empty text.
    EXPECT_TRUE(GetItemTextLine(text, 2).isEmpty());

    QString name = QStringLiteral("stale");
    QString value = QStringLiteral("stale");
    SplitItemText(GetItemTextLine(text, 1), name, value);
    EXPECT_EQ(name, QStringLiteral("Note"));
    EXPECT_EQ(value, QStringLiteral("a : b")); // split at the first separator only
    // Without a separator both outputs are emptied, not left with their old values.
    SplitItemText(QStringLiteral("no separator"), name, value);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_TRUE(value.isEmpty());

    // Only the text inside the first tag pair is kept, and the rest is dropped.
    EXPECT_EQ(StripItemTags(QStringLiteral("<ITEM>A : 1</ITEM>rest<ITEM>")), QStringLiteral("A : 1"));
}

TEST(ItemPropertyText, DatesAreShownWhenReadBack)
{
    // A fixed zone so the shown local date is the same on every machine.
    ScopedTimeZone zone("Asia/Kolkata");
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"<ITEM>START TIME : 129546315100000000</ITEM>\r\n", "<ITEM>START TIME : Sat 07/09/2011 02:15 AM</ITEM>\r\n"},
        {"<ITEM>BIRTHDAY : 0</ITEM>\r\n", "<ITEM>BIRTHDAY : </ITEM>\r\n"},
        {"<ITEM>DUE DATE : soon</ITEM>\r\n", "<ITEM>DUE DATE : </ITEM>\r\n"},
        {"<ITEM>Location : soon</ITEM>\r\n", "<ITEM>Location : soon</ITEM>\r\n"},
        {"<ITEM>start time : 0</ITEM>\r\n", "<ITEM>start time : 0</ITEM>\r\n"}, // names compare exactly
        {"before<ITEM>bare</ITEM>\r\nafter", "<ITEM> : </ITEM>\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatItemTextDates(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    }
}
