#pragma once

#include <QList>
#include <QtGlobal>

// What a signature scan found wrong with an archive; a whole archive shows none of it. The scan
// goes on past every kind of damage, so this is what tells the user that entries may be missing.
struct CScanDamage
{
    // A step landed on the end records of the central directory: the walk reached the end of
    // the archive as it was written.
    bool m_bEndRecordsFound = false;
    // Local headers of the archive's entries whose sizes or lengths do not fit the records around
    // them: a step over the entry landed on no record (a size was damaged, or bytes that belong
    // to no entry follow it), or the name or extra field reaches over other records.
    qint64 m_nDamagedHeaders = 0;
    // Local headers whose entry the end of the file cuts off, in file order.
    QList<qint64> m_cutEntries;

    bool IsDamaged() const { return !m_bEndRecordsFound || m_nDamagedHeaders > 0 || !m_cutEntries.isEmpty(); }
};
