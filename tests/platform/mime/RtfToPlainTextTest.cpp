#include "RtfToPlainText.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One table row: a name used as the test suffix, the RTF bytes and the expected text.
struct RtfCase
{
    const char* name;
    QByteArray rtf;
    QString text;
};

// Makes gtest print a failing case by its name rather than dumping the RTF bytes.
void PrintTo(const RtfCase& rtfCase, std::ostream* out)
{
    *out << rtfCase.name;
}

class RtfToPlainTextTest : public testing::TestWithParam<RtfCase>
{
};

} // namespace

TEST_P(RtfToPlainTextTest, GivesTheVisibleText)
{
    EXPECT_EQ(RtfToPlainText(GetParam().rtf), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, RtfToPlainTextTest,
    testing::Values(
        RtfCase{"paragraphs", "{\\rtf1\\ansi Hello\\par World}", QStringLiteral("Hello\r\nWorld")},
        RtfCase{"tables_hidden",
                "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
                "{\\info{\\title T}{\\author A}}\\f0\\cf1 Body}",
                QStringLiteral("Body")},
        RtfCase{"starred_destination_hidden", "{\\rtf1 a{\\*\\generator Writer;}b}", QStringLiteral("ab")},
        RtfCase{"field_result_kept", "{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt here}} now}",
                QStringLiteral("see here now")},
        RtfCase{"code_page_1252", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'93q\\'94 \\'80}",
                QString::fromUtf8("café \u201Cq\u201D \u20AC")},
        RtfCase{"double_byte_code_page", "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'82\\'a2}",
                QString::fromUtf8("\u3042\u3044")},
        RtfCase{"unicode_with_fallback", "{\\rtf1 \\u1046?\\uc2\\u-3913xy!}", QString::fromUtf8("\u0416\uF0B7!")},
        RtfCase{"escapes_and_tabs", "{\\rtf1 a\\{b\\}c\\\\d\\tab e\\~f}", QString::fromUtf8("a{b}c\\d\te\u00A0f")},
        RtfCase{"quotes_and_dashes", "{\\rtf1 \\lquote x\\rquote \\endash\\emdash\\bullet}",
                QString::fromUtf8("\u2018x\u2019\u2013\u2014\u2022")},
        RtfCase{"binary_skipped", "{\\rtf1 a{\\pict\\bin4 }}}}b}c}", QStringLiteral("ac")},
        RtfCase{"source_line_breaks_ignored", "{\\rtf1 one\r\ntwo\\line three}", QStringLiteral("onetwo\r\nthree")},
        RtfCase{"unbalanced_and_truncated", "}}{\\rtf1 text\\'", QStringLiteral("text")},
        RtfCase{"not_rtf", "plain words", QStringLiteral("plain words")}),
    [](const testing::TestParamInfo<RtfCase>& info) { return std::string(info.param.name); });

// Builds 100000 nested groups around "deep". The check asks only that text before and after the
// nesting survives, not that "deep" itself is kept.
TEST(RtfToPlainText, DeepNestingIsBoundedAndStillReadsTheRest)
{
    QByteArray rtf = "{\\rtf1 start";
    rtf.append(QByteArray(100000, '{'));
    rtf.append("deep");
    rtf.append(QByteArray(100000, '}'));
    rtf.append(" end}");
    const QString text = RtfToPlainText(rtf);
    EXPECT_TRUE(text.startsWith(QStringLiteral("start")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" end")));
}
