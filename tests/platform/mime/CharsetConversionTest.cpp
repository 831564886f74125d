/*
 * Checks the text decode and encode helpers against fixed byte inputs. UTF-16LE input drops zero
 * code units and ignores a lone trailing byte. Named charsets decode single-byte, escape-switched
 * and UTF-8 bytes, and UTF-8 turns a bad byte into a replacement character. Encoding reports
 * failure and leaves the output buffer untouched when a character or the charset name is unusable.
 */
#include "CharsetConversion.h"

#include <gtest/gtest.h>

namespace {

// Reinterprets the QString's code units as bytes, two per unit, so the emoji's surrogate pair
// below takes four bytes.
QByteArray Utf16Le(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

} // namespace

TEST(CharsetConversion, Utf16LeTextIsReadToItsEndAndNoFurther)
{
    const QByteArray text = Utf16Le(QStringLiteral("before"));
    const QByteArray zero("\0\0", 2);
    // The zero unit between the words is dropped, and decoding carries on to the following text.
    EXPECT_EQ(DecodeUtf16LeText(text + zero + Utf16Le(QStringLiteral("after"))), QStringLiteral("beforeafter"));
    // The odd byte cannot complete a code unit, so it is ignored; on its own it yields an empty
    // string.
    EXPECT_EQ(DecodeUtf16LeText(text + QByteArray("x", 1)), QStringLiteral("before"));
    EXPECT_EQ(DecodeUtf16LeText(QByteArray("x", 1)), QString());
    EXPECT_EQ(DecodeUtf16LeText(Utf16Le(QStringLiteral("中文 😀"))), QStringLiteral("中文 😀"));
    EXPECT_EQ(DecodeCharsetText(text, QStringLiteral("UNICODE")), QStringLiteral("before"));
}

TEST(CharsetConversion, NamedCharsetsDecodeAndEncode)
{
    EXPECT_EQ(DecodeCharsetText("\xE4\xF6", QStringLiteral("ISO-8859-1")), QStringLiteral("äö"));
    EXPECT_EQ(DecodeCharsetText("\x80", QStringLiteral("windows-1252")), QStringLiteral("€"));
    EXPECT_EQ(DecodeCharsetText("\x1B$B$3$s\x1B(B", QStringLiteral("iso-2022-jp")), QStringLiteral("こん"));
    // The lone 0xFF is not valid UTF-8 and becomes exactly one U+FFFD between a and b.
    EXPECT_EQ(DecodeCharsetText("a\xFF"
                                "b",
                                QStringLiteral("utf-8")),
              QStringLiteral("a\uFFFDb"));

    QByteArray encoded;
    EXPECT_TRUE(EncodeCharsetText(QStringLiteral("äö"), QStringLiteral("iso-8859-1"), &encoded));
    EXPECT_EQ(encoded, QByteArray("\xE4\xF6"));
    // Seeded with known bytes so the two failing calls can be shown to leave the buffer as it was.
    encoded = "unchanged";
    EXPECT_FALSE(EncodeCharsetText(QStringLiteral("中"), QStringLiteral("iso-8859-1"), &encoded));
    EXPECT_FALSE(EncodeCharsetText(QStringLiteral("a"), QStringLiteral("no-such-charset"), &encoded));
    EXPECT_EQ(encoded, QByteArray("unchanged"));
}
