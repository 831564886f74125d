/*
 * Reads numbers written as text by their value. NumericTextValue parses with the C locale, so "."
 * is always the decimal point and "2.476E3" gives 2476. The equality and int helpers build on that
 * parse. DecimalTextToInt64 scans the digits itself instead.
 */
#include "NumericText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

std::optional<double> NumericTextValue(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // Non-finite values are refused, so callers, the clamp and lround below only ever see finite
    // numbers.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool NumericTextEquals(const QString& text, double value)
{
    const std::optional<double> parsed = NumericTextValue(text);
    return parsed && *parsed == value;
}

int NumericTextToInt(const QString& text)
{
    const std::optional<double> parsed = NumericTextValue(text);
    if (!parsed) {
        return 0;
    }
    const double limit = double(std::numeric_limits<int>::max());
    // Out-of-range values saturate before rounding: "3E10" gives 2147483647 and "-3E10" gives
    // -2147483647.
    return int(std::lround(std::clamp(*parsed, -limit, limit)));
}

qint64 DecimalTextToInt64(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    quint64 value = 0;
    // A negative number may go one step further, so "-9223372036854775808" still reaches the
    // smallest qint64.
    const quint64 limit =
        negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : std::numeric_limits<qint64>::max();
    // isDigit also accepts digits of other scripts, so only ASCII digits are taken.
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        value = value * 10 + quint64(text.at(i).unicode() - '0');
        if (value > limit) {
            value = limit;
            break;
        }
    }
    // The subtraction wraps in unsigned arithmetic; converting the result gives the negative
    // value, including the smallest qint64.
    return negative ? qint64(0 - value) : qint64(value);
}
