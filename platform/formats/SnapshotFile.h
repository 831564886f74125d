#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A recovery snapshot (".orlonp"): the magic "ORLP", then an archive path and a temporary folder
// as 260-unit UTF-16LE fields, then a few integers. Only the first 64 KiB are read; a shorter
// file reads as if padded with zeros.
struct SnapshotContent
{
    QString archivePath;
    QString tempFolder; // with a trailing "/" once the file passed its checks
    qint64 value1044 = 0;
    quint32 value1052 = 0;
    quint32 scanMode = 0; // at 1060
    quint32 value1068 = 0;
};

namespace Snapshot {
constexpr int kReadLimit = 65536;
constexpr int kArchivePathOffset = 4;
constexpr int kTempFolderOffset = 524;
constexpr int kFieldUnits = 260;
// The header as written: the fields and values up to the last value at 1072.
constexpr int kHeaderSize = 1076;
} // namespace Snapshot

// Takes the values from the bytes of a snapshot file (no checks).
SnapshotContent ParseSnapshotBytes(const QByteArray& bytes);

// Reads and checks a snapshot file, in this order: it opens with no other holder ("Unable to
// open file"), the archive exists ("File <path> not found"), the magic is right ("invalid
// snapshot file"), the temporary folder is made and exists ("Temp path <folder> not found").
// The content is filled whatever the result; false with the error text on a failed check.
bool ReadSnapshotFile(const QString& path, SnapshotContent& content, QString& error);

// The header of a snapshot with the content: each path zero-filled to its field, so that it ends
// there; empty when a path does not fit its field with its terminator (259 units at most).
QByteArray SnapshotFileBytes(const SnapshotContent& content);

// Writes the snapshot file that ReadSnapshotFile reads back, replacing the file only once it is
// whole; false with the error text when a path does not fit or the file cannot be written.
bool WriteSnapshotFile(const QString& path, const SnapshotContent& content, QString& error);
