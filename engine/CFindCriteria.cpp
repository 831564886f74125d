#include "CFindCriteria.h"

void CFindCriteria::Reset()
{
    m_strFolder.clear();
    m_strFrom.clear();
    m_strTo.clear();
    m_strSubject.clear();
    m_bAttachments = 0;
    m_bFlagged = 0;
    m_bUseBefore = 0;
    m_bUseAfter = 0;
    m_nMode = ReportModeSearch;
    m_statNames.clear();
    m_statCounts.clear();
    m_namePositions.clear();
}

qsizetype CFindCriteria::FindName(const QString& name)
{
    const auto valid = [this, &name](qsizetype at) {
        return at >= 0 && at < m_statNames.size() && m_statNames[at] == name;
    };
    qsizetype at = m_namePositions.value(name, -1);
    if (valid(at))
        return at;
    if (at < 0 && m_namePositions.size() == m_statNames.size())
        return -1;
    // The lists changed behind the look-up: build it again, the first equal name winning.
    m_namePositions.clear();
    for (qsizetype i = 0; i < m_statNames.size(); ++i)
        m_namePositions.insert(m_statNames[i], std::min(i, m_namePositions.value(m_statNames[i], i)));
    at = m_namePositions.value(name, -1);
    return valid(at) ? at : -1;
}

void CFindCriteria::CountName(const QString& name)
{
    // The two lists walk in step; a counts list that fell behind is caught up with zeros.
    while (m_statCounts.size() < m_statNames.size())
        m_statCounts.append(0);
    const qsizetype at = FindName(name);
    if (at >= 0) {
        ++m_statCounts[at];
        return;
    }
    m_namePositions.insert(name, m_statNames.size());
    m_statNames.append(name);
    m_statCounts.append(1);
}
