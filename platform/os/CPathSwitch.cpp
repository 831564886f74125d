/*
 * Turns a switch's raw name into a prefix and a bare name, and writes a switch back out as
 * command-line text.
 */
#include "CPathSwitch.h"

void CPathSwitch::SetName(const QString& text)
{
    QString name = text;
    if (name.contains(QLatin1Char('/'))) {
        m_cPrefix = QLatin1Char('/');
        name.remove(QLatin1Char('/'));
    }
    // The '-' test runs after the '/' test, so "/a-b" ends with prefix '-' and name "ab";
    // "--verbose" gives '-' and "verbose".
    if (name.contains(QLatin1Char('-'))) {
        m_cPrefix = QLatin1Char('-');
        name.remove(QLatin1Char('-'));
    }
    name.remove(QLatin1Char(' '));
    m_strName = name;
}

QString CPathSwitch::Format() const
{
    QString text;
    if (!m_strName.isEmpty())
        text += QLatin1Char(' ') + m_cPrefix + m_strName;
    if (!m_strValue.isEmpty()) {
        if (m_strValue.contains(QLatin1Char(' ')))
            text += QStringLiteral(" \"") + m_strValue + QLatin1Char('"');
        else
            text += QLatin1Char(' ') + m_strValue;
    }
    return text;
}
