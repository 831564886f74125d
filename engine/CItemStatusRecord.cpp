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
    const QString crlf = QStringLiteral("\r\n");
    const QString messageClass = MessageClass.isEmpty() ? QStringLiteral("IPM.Note") : MessageClass;
    return Type + crlf + (Name.isEmpty() ? QStringLiteral("NO") : Name) + crlf + QString::number(ItemTime) + crlf +
           messageClass + QStringLiteral("<SUBJECT>") + Subject + crlf + QString::number(ReadState) + crlf +
           QString::number(Counter) + crlf + QString::number(Priority) + crlf + Text;
}
