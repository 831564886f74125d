#pragma once

#include <QString>
#include <QStringList>

// The item-type name of a message class: "Contacts", "Task", "Email", "Calendar", "Journal",
// "Notes" or "Distribution List"; anything unknown is "Email".
QString ItemTypeNameFromClass(const QString& messageClass);

// A filter criterion over the item type: mode 0 passes everything, 1 passes a message whose
// item-type name is listed (exact), 2 one whose name is not.
class CItemTypeCriterion
{
public:
    int m_nMode = 0;
    QStringList m_types;

    bool Matches(const QString& messageClass) const;
};
