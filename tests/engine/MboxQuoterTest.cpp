// mboxrd quoting of a message read in pieces: every cut gives the bytes of the whole message.
#include "CMboxQuoter.h"

#include <gtest/gtest.h>

// Each case is checked once whole and then split into three pieces at every pair of cuts, with
// Finish's output appended last. The result must equal the quoting of the whole message.
TEST(MboxQuoter, EveryCutGivesTheQuotingOfTheWholeMessage)
{
    const struct
    {
        const char* message;
        const char* quoted;
    } cases[] = {
        {"From here\r\nbody", ">From here\r\nbody"},
        {"a\r\nFrom x\r\n>From y\n>>From z\nFrom", "a\r\n>From x\r\n>>From y\n>>>From z\nFrom"},
        {"From\r\nFrom: header\r\nFromage\n From x\n", "From\r\nFrom: header\r\nFromage\n From x\n"},
        {">>>>\n>Fro\nm \n>>From ", ">>>>\n>Fro\nm \n>>>From "},
        {"", ""},
        {"\n\nFrom \n", "\n\n>From \n"},
    };
    // The cases show the rule. A line start of zero or more '>' followed by "From " gains one '>',
    // and LF ends a line as well as CRLF. "From" without a space, "Fromage", a leading blank and a
    // final "From" stay as they are.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const QByteArray message(c.message);
        EXPECT_EQ(CMboxQuoter::Quote(message), QByteArray(c.quoted));
        // Both cuts run up to message.size(), so empty pieces are fed at the start, in the middle
        // and at the end.
        for (qsizetype first = 0; first <= message.size(); ++first) {
            for (qsizetype second = first; second <= message.size(); ++second) {
                CMboxQuoter quoter;
                QByteArray out = quoter.Feed(QByteArrayView(message).first(first));
                out += quoter.Feed(QByteArrayView(message).sliced(first, second - first));
                out += quoter.Feed(QByteArrayView(message).sliced(second));
                out += quoter.Finish();
                EXPECT_EQ(out, QByteArray(c.quoted)) << "cut at " << first << " and " << second;
            }
        }
    }
}
