#include "LargeDataThreshold.h"

namespace {

// Well above the attachments and bodies of ordinary mail, well below what makes a copy of it
// matter.
constexpr qint64 kDefaultThreshold = 32 * 1024 * 1024;

qint64 g_threshold = kDefaultThreshold;

} // namespace

qint64 LargeDataThreshold()
{
    return g_threshold;
}

void SetLargeDataThresholdForTests(qint64 bytes)
{
    g_threshold = bytes > 0 ? bytes : kDefaultThreshold;
}
