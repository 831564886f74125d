#pragma once

#include <QString>

#include <optional>

// Item files write numbers in floating-point notation ("1E0", "0E0", "2.476E3"), so flags
// and counts are compared by value, never as texts.

// The value of a numeric text (blanks around it allowed); none for an empty or non-numeric text.
std::optional<double> NumericTextValue(const QString& text);

// True when the text is a number equal to the value: "1E0", "1" and "1.0" all equal 1.
bool NumericTextEquals(const QString& text, double value);

// The value rounded to an int; 0 for a text that is not a number.
int NumericTextToInt(const QString& text);

// The leading decimal number of a text by the C library's rule: blanks and a sign first, then
// digits up to the first other character; 0 when there are none. Saturates instead of overflowing.
qint64 DecimalTextToInt64(const QString& text);
