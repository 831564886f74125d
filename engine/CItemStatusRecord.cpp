/*
 * Resets the writer's status record to an empty email and renders it through the writer link,
 * after turning Subject's line breaks into blanks.
 */
#include "CItemStatusRecord.h"

void CItemStatusRecord::Reset()
{
    Type = QStringLiteral("EMAIL");
    Name.clear();
    ItemTime = 0;
    MessageClass.clear();
    ReadState = 0;
    Subject.clear();
    Text.clear();
    Sender.clear();
    Counter = 0;
    Priority = 0;
}

QString CItemStatusRecord::Format()
{
    Subject.replace(QLatin1Char('\r'), QLatin1Char(' '));
    Subject.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return WriterLink::FormatStatus(*this);
}
