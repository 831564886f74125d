#pragma once

#include "CEntryClassifier.h"
#include "CReadAhead.h"
#include "CScanDamage.h"
#include "PumpCallback.h"

#include <QList>
#include <QtGlobal>

class CScannedEntries;
class CProgressTarget;
class CWin32Handle;
struct ZipLocalHeader;

// Walks an archive record by record from its first byte, recording the offset of every
// local header and data descriptor it steps on; where a record cannot be stepped over it
// slides to the next record signature. The central directory is never trusted, and neither is
// a step that lands on no record: a damaged size or length would otherwise skip the headers
// behind it.
class CSignatureScanner
{
public:
    // entries: where the scan keeps how each local header it steps on is filed (none: not kept).
    CSignatureScanner(const CWin32Handle& file, QList<qint64>& localHeaderOffsets, QList<qint64>& descriptorOffsets,
                      CScannedEntries* entries = nullptr);

    void SetPump(PumpCallback pump, void* frame);
    void SetProgress(CProgressTarget* progress) { m_progress = progress; }

    // The step rule for the record at the window's first byte (file position `position`).
    // True with the next position when the record could be stepped over.
    bool StepZipRecord(const char* window, qint64 count, qint64 position, qint64& next);

    // The scan loop. False when the pump asked to stop.
    bool Run();

    // What the walk found wrong with the archive.
    const CScanDamage& Damage() const { return m_damage; }

private:
    bool Stopped();
    const char* ReadWindow(qint64 position, qint64& count);
    bool Slide(qint64& position);
    qint64 StoredEntrySize(const ZipLocalHeader& header, const char* window, qint64 count) const;
    // Where the local record at the window's first byte ends: after its data when its size is
    // known (dataKnown), else after its header; -1 when it has no size to step by. An end past
    // the end of the file is returned as it is.
    qint64 LocalRecordEnd(const ZipLocalHeader& header, const char* window, qint64 count, qint64 position,
                          bool& dataKnown) const;
    // The first local header in [from, to) that can be trusted: its own step lands on a record,
    // or its name is one the index files. -1 when there is none.
    qint64 FindTrustedLocalHeader(qint64 from, qint64 to);
    bool IsTrustedLocalHeader(const char* bytes, qint64 available, qint64 position) const;
    bool StartsRecordAt(qint64 position) const;
    // Keeps how the entry of the local header just recorded is filed.
    void KeepEntry(const char* window, qint64 count, quint16 nameLength, quint16 flags);
    // The local header at the position names an entry of the archive's layout.
    bool NamesArchiveEntry(const char* bytes, qint64 available, const ZipLocalHeader& header) const;
    bool NamesArchiveEntryAt(qint64 position);

    const CWin32Handle& m_file;
    QList<qint64>& m_localHeaderOffsets;
    QList<qint64>& m_descriptorOffsets;
    CScannedEntries* m_entries = nullptr;
    CEntryClassifier m_classifier;
    PumpCallback m_pump = nullptr;
    void* m_frame = nullptr;
    CProgressTarget* m_progress = nullptr;
    qint64 m_size = 0;
    CReadAhead m_reader;
    CScanDamage m_damage;
    bool m_bSteppedOverData = false; // the last step went over an entry's data, not only its header
};
