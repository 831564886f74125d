#pragma once

#include "CProgressTarget.h"

#include <vector>

// A progress bar held in memory, for tests and benchmarks: it keeps the number of calls
// and each position that differs from the one before.
class CMemoryProgress : public CProgressTarget
{
public:
    void SetPos(int percent) override;

    int LastPos() const { return m_positions.empty() ? -1 : m_positions.back(); }
    long long Calls() const { return m_calls; }
    const std::vector<int>& Positions() const { return m_positions; }

private:
    long long m_calls = 0;
    std::vector<int> m_positions;
};
