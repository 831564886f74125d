/*
 * Table test for CMailAddress::Parse, comparing each input text with the expected name, address
 * and QuotedForm.
 */
#include "CMailAddress.h"

#include <gtest/gtest.h>

TEST(CMailAddress, ParsesTheFormsItemTextsCarry)
{
    // Each case holds the input text, the expected name and address, and the expected QuotedForm
    // output.
    struct Case
    {
        const char* text;
        const char* name;
        const char* address;
        const char* quoted;
    };
    // The rows show these cases: an empty name falls back to the address, and inner double quotes
    // get backslashes. A name with no address gives group form "Name":;, and a CR LF becomes two
    // spaces. A text with no @ is still taken whole as the address.
    const Case cases[] = {
        {"a@b.org", "", "a@b.org", "\"a@b.org\"<a@b.org>"},
        {"John Doe<john@example.com>", "John Doe", "john@example.com", "\"John Doe\"<john@example.com>"},
        {" \"Doe, John\" <john@example.com> ", "Doe, John", "john@example.com", "\"Doe, John\"<john@example.com>"},
        {"Say \"hi\"<hi@example.com>", "Say \"hi\"", "hi@example.com", "\"Say \\\"hi\\\"\"<hi@example.com>"},
        {"Only Name<>", "Only Name", "", "\"Only Name\":;"},
        {"Bad\r\nBcc: x<e@x.org>", "Bad  Bcc: x", "e@x.org", "\"Bad  Bcc: x\"<e@x.org>"},
        {"/O=ORG/OU=EXCHANGE/CN=JDOE", "", "/O=ORG/OU=EXCHANGE/CN=JDOE",
         "\"/O=ORG/OU=EXCHANGE/CN=JDOE\"</O=ORG/OU=EXCHANGE/CN=JDOE>"},
    };
    for (const Case& c : cases) {
        const CMailAddress address = CMailAddress::Parse(QString::fromUtf8(c.text));
        EXPECT_EQ(address.m_name, QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(address.m_address, QString::fromUtf8(c.address)) << c.text;
        EXPECT_EQ(address.QuotedForm(), QString::fromUtf8(c.quoted)) << c.text;
    }
    // Text made only of spaces parses to an empty address.
    EXPECT_TRUE(CMailAddress::Parse(QStringLiteral("  ")).IsEmpty());
}
