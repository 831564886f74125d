/*
 * Checks that NewGuidName returns a braced, upper-case hexadecimal GUID in 8-4-4-4-12 groups, and
 * that two calls give different names.
 */
#include "NewGuidName.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

TEST(NewGuidName, IsRegistryFormAndUnique)
{
    const QString a = NewGuidName();
    const QString b = NewGuidName();
    static const QRegularExpression form(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    // 38 is 32 hex digits, four hyphens and two braces.
    EXPECT_EQ(a.size(), 38);
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}
