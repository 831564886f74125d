/*
 * Splits the viewer's status text at CR LF and reads each field from a fixed line position.
 */
#include "PstItemStatus.h"

#include <QStringList>

namespace {

// Line positions in record order; the name and counter lines are not read.
enum StatusLine
{
    LineType,
    LineName,
    LineTime,
    LineClassAndSubject,
    LineReadState,
    LineCounter,
    LinePriority,
    LineText,
};

} // namespace

PstItemStatus PstItemStatus::Parse(const QString& statusText)
{
    PstItemStatus status;
    if (statusText.isEmpty())
        return status;
    const QStringList lines = statusText.split(QStringLiteral("\r\n"));
    auto line = [&lines](int index) { return index < lines.size() ? lines[index] : QString(); };
    status.type = line(LineType).trimmed();
    const QString classAndSubject = line(LineClassAndSubject);
    const QString marker = QStringLiteral("<SUBJECT>");
    // Without the marker, class and subject stay empty. Otherwise "IPM.Note <SUBJECT> Hi" gives
    // "IPM.Note" and " Hi".
    const qsizetype at = classAndSubject.indexOf(marker);
    if (at >= 0) {
        status.messageClass = classAndSubject.left(at).trimmed();
        status.subject = classAndSubject.mid(at + marker.size());
    }
    // Text that is not a number gives 0.
    status.itemTime = line(LineTime).trimmed().toLongLong();
    status.readState = line(LineReadState).trimmed().toInt();
    status.priority = line(LinePriority).trimmed().toInt();
    // Every line from the eighth on is the text, joined again with CR LF, so its own line breaks
    // survive.
    if (lines.size() > LineText)
        status.text = lines.mid(LineText).join(QStringLiteral("\r\n"));
    return status;
}
