#pragma once

#include <QtGlobal>

// Entries, attachments, bodies and messages larger than this many bytes are streamed through
// files instead of being held in memory whole: an archive's video attachment of a gigabyte must
// not cost gigabytes of memory. Smaller ones stay on the faster road in memory.
qint64 LargeDataThreshold();

// Test hook: a small threshold sends small data down the streamed road, so tests need no huge
// files; 0 restores the default.
void SetLargeDataThresholdForTests(qint64 bytes);
