#pragma once

#include <QByteArray>
#include <QString>

// The status record of the item handed to the writer, read back from the eight CR LF lines the
// viewer writes to its status file (UTF-16LE, no byte-order mark): type, name, item time,
// "<class><SUBJECT><subject>", read state, counter, priority, then the item's text.
class CWriterStatus
{
public:
    // What the writer assumes when the viewer could not write the file: a mail item.
    CWriterStatus();

    // False (with a reason) for a file that is not such a record: empty, an odd number of
    // bytes, fewer than eight lines, or a number that does not read as one.
    bool Parse(const QByteArray& file, QString* reason);

    // Reads the file; a missing file gives the default record. False, with a reason, when the
    // file exists and cannot be read or parsed.
    bool Load(const QString& path, QString* reason);

    // Files above this are not status records (the text line holds at most an item's body).
    static constexpr qint64 kMaxFileSize = 256ll * 1024 * 1024;

    QString Type;
    QString Name;
    qint64 ItemTime = 0; // FILETIME, UTC; 0 when not known
    QString MessageClass;
    QString Subject;
    qint32 ReadState = 0; // 1 read, 2 unread, 0 not known
    qint32 Counter = 0;
    qint32 Priority = 0; // 1 highest .. 5 lowest, 0 not known
    QString Text;
};
