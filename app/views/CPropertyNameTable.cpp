/*
 * Reads two tab-separated resource tables of property names, once each, into function-local
 * statics. Separately, each instance keeps its own table of id and name pairs in two lists that
 * Append grows together, so index i of one matches index i of the other.
 */
#include "CPropertyNameTable.h"

#include <QFile>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcPropertyNames, "olm.app.propertynames", QtWarningMsg)

// The data lines of a tab-separated resource, header left out, each split into its fields.
QList<QStringList> ReadTable(const QString& resource, int fieldCount)
{
    QList<QStringList> rows;
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPropertyNames) << "cannot read" << resource;
        return rows;
    }
    // The first line is the header and is read and discarded; a file with only a header yields no
    // rows.
    file.readLine();
    while (!file.atEnd()) {
        // Trimming drops the line ending; blank lines are skipped silently, and any other line
        // with the wrong field count is logged and left out.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == fieldCount)
            rows.append(fields);
        else if (!line.isEmpty())
            qCWarning(lcPropertyNames) << "bad row in" << resource << line;
    }
    return rows;
}

quint32 Hex(const QString& text)
{
    // Text that is not hexadecimal gives 0.
    return text.toUInt(nullptr, 16);
}

} // namespace

void CPropertyNameTable::Append(quint32 id, const QString& name)
{
    m_ids.append(id);
    m_names.append(name);
}

const QList<CPropertyNameTable::TagRow>& CPropertyNameTable::TagRows()
{
    // Filled on the first call only; an unreadable resource leaves the list empty for the rest of
    // the run.
    static const QList<TagRow> rows = [] {
        QList<TagRow> result;
        for (const QStringList& fields : ReadTable(QStringLiteral(":/data/mapi-property-tags.tsv"), 3))
            result.append({Hex(fields.at(0)), fields.at(1).toInt(), fields.at(2)});
        return result;
    }();
    return rows;
}

const QList<CPropertyNameTable::NamedRow>& CPropertyNameTable::NamedRows()
{
    static const QList<NamedRow> rows = [] {
        QList<NamedRow> result;
        for (const QStringList& fields : ReadTable(QStringLiteral(":/data/mapi-named-properties.tsv"), 5))
            result.append({Hex(fields.at(0)), fields.at(1), fields.at(2), Hex(fields.at(3)), fields.at(4)});
        return result;
    }();
    return rows;
}
