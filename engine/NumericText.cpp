#include "NumericText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

std::optional<double> NumericTextValue(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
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
    return int(std::lround(std::clamp(*parsed, -limit, limit)));
}
