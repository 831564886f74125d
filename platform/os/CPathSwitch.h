#pragma once

#include <QChar>
#include <QString>

// One switch of a command line: its prefix character ('/' or '-'), its name and its value.
class CPathSwitch
{
public:
    virtual ~CPathSwitch() = default;

    // Takes the name with every '/', '-' and blank removed; the prefix becomes '/' when the
    // text held a '/', then '-' when it held a '-'.
    void SetName(const QString& text);
    // " /name value", with the value quoted when it holds a blank; empty parts left out.
    QString Format() const;

    QChar m_cPrefix = QLatin1Char('/');
    QString m_strName;
    QString m_strValue;
};
