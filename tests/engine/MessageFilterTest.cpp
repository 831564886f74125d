/*
 * Tests the message filter criteria one at a time and then together. Text criteria match by mode
 * against a list of texts, and item-type criteria map message classes to type names. Date criteria
 * check paired start and end lists. The filter set is expected to fail a message as soon as any
 * one configured criterion fails it.
 */
#include "CMessageFilterSet.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kNoon(QDate(2020, 5, 4), QTime(12, 0), Qt::UTC);

// All test dates fall in May 2020 UTC, so Day(15) lies between the starts Day(10) and Day(20).
QDateTime Day(int day, int hour = 0)
{
    return QDateTime(QDate(2020, 5, day), QTime(hour, 0), Qt::UTC);
}

TEST(MessageFilter, TextCriterionModes)
{
    struct Case
    {
        int mode;
        QStringList texts;
        QString value;
        bool passes;
    };
    // Mode 0 passes everything and so does an unlisted mode such as 7. Mode 1 passes when any text
    // is found in the value, ignoring case. Mode 2 passes when none is found. An empty list under
    // mode 1 finds nothing.
    const Case cases[] = {
        {0, {QStringLiteral("x")}, QStringLiteral("anything"), true},
        {1, {QStringLiteral("baker")}, QStringLiteral("Bob BAKER<bob@example.com>"), true},
        {2, {QStringLiteral("baker")}, QStringLiteral("Bob BAKER<bob@example.com>"), false},
        {1, {QStringLiteral("lee"), QStringLiteral("baker")}, QStringLiteral("Ann Lee"), true},
        {1, {QStringLiteral("lee")}, QStringLiteral("Bob"), false},
        {2, {QStringLiteral("lee")}, QStringLiteral("Bob"), true},
        {1, {QString()}, QStringLiteral("Bob"), true}, // an empty text is in every value
        {2, {QString()}, QStringLiteral("Bob"), false},
        {1, {}, QStringLiteral("Bob"), false},
        {7, {QStringLiteral("lee")}, QStringLiteral("Bob"), true},
    };
    for (const Case& c : cases) {
        CTextCriterion criterion;
        criterion.m_nMode = c.mode;
        criterion.m_texts = c.texts;
        EXPECT_EQ(criterion.Matches(c.value), c.passes) << c.mode << " " << c.value.toStdString();
    }
}

TEST(MessageFilter, ItemTypeNamesAndCriterion)
{
    // A class that is empty or not recognised maps to Email.
    const std::pair<const char*, const char*> names[] = {
        {"IPM.Contact", "Contacts"},
        {"IPM.Task", "Task"},
        {"IPM.Note", "Email"},
        {"IPM.Post", "Email"},
        {"IPM.Appointment", "Calendar"},
        {"IPM.Schedule.Meeting.Request", "Calendar"},
        {"REPORT.IPM.NOTE.MEETING", "Email"}, // "IPM.NOTE" is tested before "MEETING"
        {"IPM.Activity", "Journal"},
        {"IPM.StickyNote", "Notes"},
        {"IPM.DistList", "Distribution List"},
        {"", "Email"},
        {"urn:content-classes:message", "Email"},
    };
    for (const auto& [cls, name] : names)
        EXPECT_EQ(ItemTypeNameFromClass(QString::fromLatin1(cls)), QString::fromLatin1(name)) << cls;

    // The criterion is expected to turn the class into its type name before comparing it with
    // m_types. Mode 1 passes on a match and mode 2 passes on no match.
    CItemTypeCriterion criterion;
    criterion.m_types = {QStringLiteral("Calendar")};
    criterion.m_nMode = 1;
    EXPECT_TRUE(criterion.Matches(QStringLiteral("IPM.Schedule.Meeting.Request")));
    EXPECT_FALSE(criterion.Matches(QStringLiteral("IPM.Note")));
    criterion.m_nMode = 2;
    EXPECT_FALSE(criterion.Matches(QStringLiteral("IPM.Appointment")));
    EXPECT_TRUE(criterion.Matches(QStringLiteral("IPM.Note")));
    criterion.m_types = {QStringLiteral("calendar")};
    criterion.m_nMode = 1;
    EXPECT_FALSE(criterion.Matches(QStringLiteral("IPM.Appointment"))) << "names compare exactly";
}

TEST(MessageFilter, DateCriterionRanges)
{
    // With empty range lists, mode 1 fails and mode 2 passes.
    CDateCriterion criterion;
    criterion.m_nMode = 1;
    EXPECT_FALSE(criterion.Matches(kNoon)) << "no range holds the date";
    criterion.m_nMode = 2;
    EXPECT_TRUE(criterion.Matches(kNoon));

    // Ends are inclusive: a start and end both at noon hold noon but not one second later.
    criterion.m_starts = {kNoon};
    criterion.m_ends = {kNoon};
    criterion.m_nMode = 1;
    EXPECT_TRUE(criterion.Matches(kNoon)) << "a range of one instant holds that instant";
    EXPECT_FALSE(criterion.Matches(kNoon.addSecs(1)));

    // Starts and ends pair by index, so only Day(1) to Day(2) forms a range, and Day(2) is inside
    // it because the end is inclusive.
    criterion.m_starts = {Day(1), Day(10), Day(20)};
    criterion.m_ends = {Day(2)};
    EXPECT_TRUE(criterion.Matches(Day(2)));
    EXPECT_FALSE(criterion.Matches(Day(15))) << "lists of unequal length are walked to the shorter";
    criterion.m_nMode = 2;
    // Day(1, 6) is 06:00 on the first, inside the only range, so mode 2 rejects it.
    EXPECT_FALSE(criterion.Matches(Day(1, 6)));
    EXPECT_TRUE(criterion.Matches(Day(15)));

    // An invalid QDateTime fails mode 1 but passes modes 2 and 0.
    criterion.m_nMode = 1;
    EXPECT_FALSE(criterion.Matches(QDateTime())) << "an undated message is in no range";
    criterion.m_nMode = 2;
    EXPECT_TRUE(criterion.Matches(QDateTime()));
    criterion.m_nMode = 0;
    EXPECT_TRUE(criterion.Matches(QDateTime()));
}

TEST(MessageFilter, SetAsksEveryCriterion)
{
    CMessageFilterSet set;
    // The lambda fixes the address and the subject "Plans", so only sender, class and date vary.
    const auto passes = [&set](const char* from, const char* cls, const QDateTime& date) {
        return set.Passes(QString::fromLatin1(from), QStringLiteral("bob@example.com"), QStringLiteral("Plans"), date,
                          QString::fromLatin1(cls));
    };
    EXPECT_TRUE(passes("", "", QDateTime())) << "an empty set passes everything";

    // The sender must contain "lee", the type must not be Task, and the received date must lie
    // within Day(1) to Day(5). Each following case breaks exactly one of these.
    set.m_sender.m_nMode = 1;
    set.m_sender.m_texts = {QStringLiteral("lee")};
    set.m_itemType.m_nMode = 2;
    set.m_itemType.m_types = {QStringLiteral("Task")};
    set.m_received.m_nMode = 1;
    set.m_received.m_starts = {Day(1)};
    set.m_received.m_ends = {Day(5)};
    EXPECT_TRUE(passes("Ann Lee", "IPM.Note", Day(3)));
    EXPECT_FALSE(passes("Carl", "IPM.Note", Day(3)));
    EXPECT_FALSE(passes("Ann Lee", "IPM.Task", Day(3)));
    EXPECT_FALSE(passes("Ann Lee", "IPM.Note", Day(9)));
    // "PLAN" matches "Plans" regardless of case, so subject mode 2 now rejects a message the other
    // criteria pass.
    set.m_subject.m_nMode = 2;
    set.m_subject.m_texts = {QStringLiteral("PLAN")};
    EXPECT_FALSE(passes("Ann Lee", "IPM.Note", Day(3)));
}

} // namespace
