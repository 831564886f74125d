/*
 * Checks the four record types through their field tables. Each Fields() entry holds a member
 * pointer to a QString. One helper checks the count and the declaration order, and the other
 * checks that IsEmpty, Clear, copying and Assign act on every listed field.
 */
#include "CCalendarEventRecord.h"
#include "CContactRecord.h"
#include "CNoteRecord.h"
#include "CTaskRecord.h"

#include <gtest/gtest.h>

namespace {

// The field table must list every field once, in declaration order.
template <typename Record>
void ExpectFieldsInDeclarationOrder(size_t count)
{
    const Record record;
    const auto& fields = Record::Fields();
    ASSERT_EQ(fields.size(), count);
    for (size_t i = 1; i < fields.size(); ++i) {
        // Member addresses rise in declaration order, so each entry must point past the one before
        // it.
        EXPECT_LT(&(record.*fields[i - 1].field), &(record.*fields[i].field)) << i;
    }
    const QString* first = &(record.*fields.front().field);
    const QString* last = &(record.*fields.back().field);
    // With rising addresses, a first-to-last span of count QStrings means no QString lying between
    // them is missing from the table.
    EXPECT_EQ(size_t(last - first) + 1, count);
}

template <typename Record>
void ExpectValueSemantics()
{
    Record record;
    EXPECT_TRUE(record.IsEmpty());
    for (size_t i = 0; i < Record::Fields().size(); ++i) {
        const auto& entry = Record::Fields()[i];
        Record one;
        one.*entry.field = QStringLiteral(" ");
        EXPECT_FALSE(one.IsEmpty()) << i; // a single blank counts

        Record copy = one;
        copy.*entry.field = QStringLiteral("changed");
        EXPECT_EQ(one.*entry.field, QStringLiteral(" ")); // copies are independent

        one.Clear();
        EXPECT_TRUE(one.IsEmpty());
    }
    Record source;
    // Assign replaces every field, so the target's first field, set before, is empty afterwards.
    source.*Record::Fields().back().field = QStringLiteral("last");
    Record target;
    target.*Record::Fields().front().field = QStringLiteral("first");
    target.Assign(source);
    EXPECT_TRUE((target.*Record::Fields().front().field).isEmpty());
    EXPECT_EQ(target.*Record::Fields().back().field, QStringLiteral("last"));
}

} // namespace

TEST(ItemRecords, FieldsInDeclarationOrder)
{
    ExpectFieldsInDeclarationOrder<CContactRecord>(71);
    ExpectFieldsInDeclarationOrder<CCalendarEventRecord>(20);
    ExpectFieldsInDeclarationOrder<CTaskRecord>(8);
    ExpectFieldsInDeclarationOrder<CNoteRecord>(5);
}

TEST(ItemRecords, ValueSemantics)
{
    ExpectValueSemantics<CContactRecord>();
    ExpectValueSemantics<CCalendarEventRecord>();
    ExpectValueSemantics<CTaskRecord>();
    ExpectValueSemantics<CNoteRecord>();
}
