#include "CMailAddress.h"

namespace {

// Line breaks and other control characters must never reach a header.
QString WithoutControls(const QString& text)
{
    QString clean = text;
    for (QChar& c : clean) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return clean.trimmed();
}

QString Unquoted(const QString& name)
{
    if (name.size() < 2 || !name.startsWith(QLatin1Char('"')) || !name.endsWith(QLatin1Char('"')))
        return name;
    QString plain;
    const QString inner = name.mid(1, name.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == QLatin1Char('\\') && i + 1 < inner.size())
            ++i;
        plain += inner[i];
    }
    return plain.trimmed();
}

QString Quoted(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

} // namespace

CMailAddress CMailAddress::Parse(const QString& text)
{
    const QString entry = WithoutControls(text);
    CMailAddress result;
    const qsizetype open = entry.lastIndexOf(QLatin1Char('<'));
    if (open < 0) {
        result.m_address = QString(entry).remove(QLatin1Char('>')).trimmed();
        return result;
    }
    result.m_address = entry.mid(open + 1).remove(QLatin1Char('>')).trimmed();
    result.m_name = Unquoted(entry.left(open).trimmed());
    return result;
}

QString CMailAddress::QuotedForm() const
{
    // A name without an address would be dropped by a parser as a mailbox; as an empty group
    // the recipient's name stays in the message.
    if (m_address.isEmpty() && !m_name.isEmpty())
        return Quoted(m_name) + QStringLiteral(":;");
    const QString shown = m_name.isEmpty() ? m_address : m_name;
    return Quoted(shown) + QLatin1Char('<') + m_address + QLatin1Char('>');
}
