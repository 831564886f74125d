/*
 * Every call is counted, but repeats are dropped: 5, 5, 7 keeps 5, 7.
 */
#include "CMemoryProgress.h"

void CMemoryProgress::SetPos(int percent)
{
    ++m_calls;
    if (m_positions.empty() || m_positions.back() != percent)
        m_positions.push_back(percent);
}
