/*
 * Maps a message class to an item-type name by substring search, and applies the include or
 * exclude list of the item-type filter.
 */
#include "CItemTypeCriterion.h"

#include <array>
#include <utility>

QString ItemTypeNameFromClass(const QString& messageClass)
{
    // Tested in this order; the first substring found decides.
    static const std::array<std::pair<const char*, const char*>, 10> kNames = {{
        {"IPM.CONTACT", "Contacts"},
        {"IPM.TASK", "Task"},
        {"IPM.NOTE", "Email"},
        {"IPM.POST", "Email"},
        {"IPM.APPO", "Calendar"},
        {"IPM.SCHEDULE", "Calendar"},
        {"MEETING", "Calendar"},
        {"IPM.ACTIVITY", "Journal"},
        {"IPM.STICK", "Notes"},
        {"IPM.DIST", "Distribution List"},
    }};
    // The match ignores case: "ipm.note.smime" upper-cases to "IPM.NOTE.SMIME", which contains
    // "IPM.NOTE" and gives "Email".
    const QString upper = messageClass.toUpper();
    for (const auto& [substring, name] : kNames) {
        if (upper.contains(QLatin1String(substring)))
            return QString::fromLatin1(name);
    }
    return QStringLiteral("Email");
}

bool CItemTypeCriterion::Matches(const QString& messageClass) const
{
    // Any mode other than 1 or 2 lets every class through.
    if (m_nMode != 1 && m_nMode != 2)
        return true;
    // The whole name is compared, so a list must hold "Calendar" itself to catch meeting classes.
    const bool listed = m_types.contains(ItemTypeNameFromClass(messageClass));
    return m_nMode == 1 ? listed : !listed;
}
