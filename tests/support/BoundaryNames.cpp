/*
 * Collects the boundary names declared in the searched prefix, in order of first appearance and
 * without duplicates. It then replaces every occurrence of the i-th name anywhere in the whole
 * array with boundary-i. For example, declarations of x7, q2 and x7 again become boundary-0 and
 * boundary-1.
 */
#include "BoundaryNames.h"

#include <QRegularExpression>
#include <QStringList>

QByteArray WithBoundariesNamed(QByteArray bytes, qsizetype searchedBytes)
{
    // Quoted or not: the writers quote them, other mail programs often do not.
    static const QRegularExpression boundary(QStringLiteral("boundary=\"?([^\"\\s;]+)"));
    const QByteArray searched = searchedBytes < 0 ? bytes : bytes.left(searchedBytes);
    QStringList seen;
    QRegularExpressionMatchIterator it = boundary.globalMatch(QString::fromLatin1(searched));
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        if (!seen.contains(name))
            seen << name;
    }
    for (qsizetype i = 0; i < seen.size(); ++i)
        bytes.replace(seen[i].toLatin1(), QByteArray("boundary-" + QByteArray::number(i)));
    return bytes;
}
