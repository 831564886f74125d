/*
 * Tests the search match and the report counting on an item reader filled by hand.
 * MatchesFindCriteria passes an item only when every criterion that is set holds. Upper-case text
 * criteria match mixed-case fields, attachments need a non-empty list, and the before and after
 * dates compare strictly against the received text passed in. CountReportNames adds one name per
 * item to the criteria's parallel name and count lists, according to the mode. CountName must find
 * a name already counted even after the lists were reordered.
 */
#include "ItemSearch.h"
#include "CFindCriteria.h"
#include "COlmItemReader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A mail with two recipients. The received text given to the match is passed separately from
// m_strReceived.
COlmItemReader MailReader()
{
    COlmItemReader reader;
    reader.m_strFrom = QStringLiteral("John Smith<john@example.com>");
    reader.m_strTo = QStringLiteral("Ann Archer<ann@example.com>;carl@example.org");
    reader.m_strSubject = QStringLiteral("Quarterly figures");
    reader.m_strReceived = QStringLiteral("2011-07-08 20:45:10");
    return reader;
}

// Local times in the same format as the received text, so the comparisons below fall on exact
// seconds.
QDateTime Local(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

TEST(ItemSearch, EachCriterionThatIsSetMustPass)
{
    const QString received = QStringLiteral("2011-07-08 20:45:10"); // as shifted to local time
    struct Case
    {
        const char* name;
        void (*set)(CFindCriteria&);
        bool matches;
    };
    const Case cases[] = {
        {"nothing set", [](CFindCriteria&) {}, true},
        {"sender, upper-cased", [](CFindCriteria& c) { c.m_strFrom = QStringLiteral("SMITH"); }, true},
        {"sender not there", [](CFindCriteria& c) { c.m_strFrom = QStringLiteral("DORA"); }, false},
        {"recipient", [](CFindCriteria& c) { c.m_strTo = QStringLiteral("CARL@"); }, true},
        {"recipient not there", [](CFindCriteria& c) { c.m_strTo = QStringLiteral("BOB"); }, false},
        {"subject", [](CFindCriteria& c) { c.m_strSubject = QStringLiteral("FIGURES"); }, true},
        {"attachments wanted", [](CFindCriteria& c) { c.m_bAttachments = 1; }, false},
        {"before a later time",
         [](CFindCriteria& c) {
             // Before is strict: one second later passes, while the same second fails.
             c.m_bUseBefore = 1;
             c.m_dtBefore = Local("2011-07-08 20:45:11");
         },
         true},
        {"before the same time",
         [](CFindCriteria& c) {
             c.m_bUseBefore = 1;
             c.m_dtBefore = Local("2011-07-08 20:45:10");
         },
         false},
        {"after the same time",
         [](CFindCriteria& c) {
             // After is strict too, so the equal time fails and one second earlier passes.
             c.m_bUseAfter = 1;
             c.m_dtAfter = Local("2011-07-08 20:45:10");
         },
         false},
        {"after an earlier time",
         [](CFindCriteria& c) {
             c.m_bUseAfter = 1;
             c.m_dtAfter = Local("2011-07-08 20:45:09");
         },
         true},
        {"a date set but unused", [](CFindCriteria& c) { c.m_dtBefore = Local("2000-01-01 00:00:00"); }, true},
    };
    const COlmItemReader reader = MailReader();
    for (const Case& c : cases) {
        CFindCriteria criteria;
        c.set(criteria);
        EXPECT_EQ(MatchesFindCriteria(reader, received, criteria), c.matches) << c.name;
    }

    // Any non-empty attachment list satisfies the attachment criterion.
    COlmItemReader withAttachment = MailReader();
    withAttachment.m_strAttachmentList = QStringLiteral("<messageAttachment/>");
    CFindCriteria attachments;
    attachments.m_bAttachments = 1;
    EXPECT_TRUE(MatchesFindCriteria(withAttachment, received, attachments));

    // Without a readable received time an item is neither before nor after any date.
    CFindCriteria dated;
    dated.m_bUseAfter = 1;
    dated.m_dtAfter = Local("1990-01-01 00:00:00");
    EXPECT_FALSE(MatchesFindCriteria(reader, QString(), dated));
}

// Class names are counted exactly, dates by their day, senders lower-cased, and sender-recipient
// pairs lower-cased and trimmed; names go in first-seen order.
TEST(ItemSearch, ReportsCountByClassDateSenderAndSenderRecipientPairs)
{
    COlmItemReader reader = MailReader();
    CFindCriteria byClass;
    byClass.m_nMode = ReportModeItemTypes;
    for (const char* klass : {"IPM.NOTE", "IPM.TASK", "IPM.NOTE", "IPM.Note"})
        CountReportNames(QString::fromLatin1(klass), reader, byClass);
    EXPECT_EQ(byClass.m_statNames, QStringList({QStringLiteral("IPM.NOTE"), QStringLiteral("IPM.TASK"),
                                                QStringLiteral("IPM.Note")})); // exact names, first seen first
    EXPECT_EQ(byClass.m_statCounts, QList<int>({2, 1, 1}));

    CFindCriteria byDate;
    byDate.m_nMode = ReportModeFlowByDate;
    // Two times on the same day count under that day, and an unreadable time counts under an empty
    // name.
    CountReportNames(QString(), reader, byDate);
    reader.m_strReceived = QStringLiteral("2011-07-08 23:59:59");
    CountReportNames(QString(), reader, byDate);
    reader.m_strReceived = QStringLiteral("undated");
    CountReportNames(QString(), reader, byDate);
    EXPECT_EQ(byDate.m_statNames, QStringList({QStringLiteral("2011-07-08"), QString()}));
    EXPECT_EQ(byDate.m_statCounts, QList<int>({2, 1}));

    CFindCriteria bySender;
    bySender.m_nMode = ReportModeFlowBySender;
    // Senders fold case, so "Ann" and "ANN" count together as "ann".
    for (const char* sender : {"Ann", "ANN", "Bob"}) {
        reader.m_strFrom = QString::fromLatin1(sender);
        CountReportNames(QString(), reader, bySender);
    }
    EXPECT_EQ(bySender.m_statNames, QStringList({QStringLiteral("ann"), QStringLiteral("bob")}));
    EXPECT_EQ(bySender.m_statCounts, QList<int>({2, 1}));

    CFindCriteria pairs;
    pairs.m_nMode = ReportModeInteraction;
    // Names are trimmed, and each recipient separated by ";" gives one "sender -> recipient" pair.
    reader.m_strFrom = QStringLiteral(" Bob ");
    reader.m_strTo = QStringLiteral("Ann; Carl");
    CountReportNames(QString(), reader, pairs);
    reader.m_strTo = QStringLiteral(";Dora"); // a list that starts with ";" gives no pair
    CountReportNames(QString(), reader, pairs);
    EXPECT_EQ(pairs.m_statNames, QStringList({QStringLiteral("bob -> ann"), QStringLiteral("bob -> carl")}));
    EXPECT_EQ(pairs.m_statCounts, QList<int>({1, 1}));
}

// CountName finds a name by searching the name list, so a caller may reorder the names, as long as
// it rewrites the counts to match, and later counts still land on the right entries.
TEST(ItemSearch, CountNameStaysRightWhenTheListsAreSortedOrClearedBetweenCounts)
{
    CFindCriteria criteria;
    for (const char* name : {"b", "a", "c", "a"})
        criteria.CountName(QString::fromLatin1(name));
    std::sort(criteria.m_statNames.begin(), criteria.m_statNames.end()); // as a report view may do
    // The counts are rewritten to fit the sorted names a, b and c.
    criteria.m_statCounts = {2, 1, 1};
    criteria.CountName(QStringLiteral("c"));
    criteria.CountName(QStringLiteral("d"));
    EXPECT_EQ(criteria.m_statNames,
              QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(criteria.m_statCounts, QList<int>({2, 1, 2, 1}));

    // With both lists cleared, a name starts counting again at 1.
    criteria.m_statNames.clear();
    criteria.m_statCounts.clear();
    criteria.CountName(QStringLiteral("a"));
    EXPECT_EQ(criteria.m_statCounts, QList<int>({1}));
    criteria.m_dtBefore = QDateTime::currentDateTime();
    criteria.m_nMode = ReportModeFlowByDate;
    // Reset empties both lists and returns the mode to ReportModeSearch.
    criteria.Reset();
    EXPECT_TRUE(criteria.m_statNames.isEmpty());
    EXPECT_EQ(criteria.m_nMode, ReportModeSearch);
    EXPECT_TRUE(criteria.m_dtBefore.isValid()); // the dates keep their values
}
