/*
 * Keeps one program-wide cache of file-type icons, built lazily. Each new type key appends its
 * icon and records its position. Entries are never removed, so an index once given keeps naming
 * the same icon.
 */
#include "CSysIconList.h"

#include "CShell.h"

#include <QHash>
#include <QList>

namespace {

struct IconList
{
    QHash<QString, int> indexOfType;
    QList<QIcon> icons;
};

IconList& SystemList()
{
    // Created on first use and kept until the program ends.
    static IconList list;
    return list;
}

} // namespace

int CSysIconList::GetIconIndex(const QString& fileName)
{
    IconList& list = SystemList();
    const QString type = CShell::FileTypeKey(fileName);
    const auto found = list.indexOfType.constFind(type);
    if (found != list.indexOfType.constEnd())
        return found.value();
    list.icons.append(CShell::FileTypeIcon(fileName));
    // The new icon is the last entry, so its index is the list size minus one.
    const int index = static_cast<int>(list.icons.size() - 1);
    list.indexOfType.insert(type, index);
    return index;
}

QIcon CSysIconList::Icon(int index)
{
    const IconList& list = SystemList();
    // An out-of-range index gives an empty icon.
    return index >= 0 && index < list.icons.size() ? list.icons.at(index) : QIcon();
}

int CSysIconList::Count()
{
    return static_cast<int>(SystemList().icons.size());
}
