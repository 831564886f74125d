/*
 * Gives the criteria their starting values through Reset, which the constructor also calls; Reset
 * leaves the text to find as it is.
 */
#include "CFileFindCriteria.h"

#include <QDateTime>

CFileFindCriteria::CFileFindCriteria()
{
    Reset();
}

void CFileFindCriteria::Reset()
{
    m_strBaseFolder.clear();
    m_strFileMask = QStringLiteral("*.*");
    m_bSubFolders = false;
    m_nOptions = 0;
    m_nMinSize = 0;
    m_nMaxSize = 0;
    m_nAttributes = 0;
    // Each time range starts and ends at this second, so a range test whose bounds were never set
    // passes only entries stamped with it.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    m_tCreatedEarliest = m_tCreatedLatest = now;
    m_tModifiedEarliest = m_tModifiedLatest = now;
    m_tAccessedEarliest = m_tAccessedLatest = now;
}
