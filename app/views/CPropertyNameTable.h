#pragma once

#include <QList>
#include <QString>

// MAPI property ids with their published names, as two parallel lists appended together.
// Duplicates stay: an id occurs once per form of its name.
class CPropertyNameTable
{
public:
    struct TagRow
    {
        quint32 tag = 0;
        int variant = 0;
        QString name;
    };
    struct NamedRow
    {
        quint32 lid = 0;
        QString propertySet;
        QString name;
        quint32 type = 0;
        QString area;
    };

    // How the tag rows are split between the three places that fill the table.
    static constexpr qsizetype kAppObjectShare = 1906;
    static constexpr qsizetype kInitInstanceShare = 1915;
    static constexpr qsizetype kMainFrameShare = 103;

    void Append(quint32 id, const QString& name);

    qsizetype Count() const { return m_ids.size(); }
    quint32 Id(qsizetype index) const { return m_ids.at(index); }
    QString Name(qsizetype index) const { return m_names.at(index); }

    // The published rows, read once from the program's resources in table order.
    static const QList<TagRow>& TagRows();
    static const QList<NamedRow>& NamedRows();

private:
    QList<quint32> m_ids;
    QList<QString> m_names;
};
