#pragma once

#include "LargeDataThreshold.h"

// Sets the size above which data is streamed through files for the life of the scope, so that
// small test data takes the streamed road.
class LargeDataThresholdScope
{
public:
    explicit LargeDataThresholdScope(qint64 bytes) { SetLargeDataThresholdForTests(bytes); }
    ~LargeDataThresholdScope() { SetLargeDataThresholdForTests(0); }
    LargeDataThresholdScope(const LargeDataThresholdScope&) = delete;
    LargeDataThresholdScope& operator=(const LargeDataThresholdScope&) = delete;
};
