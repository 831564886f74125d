#pragma once

#include <QIcon>
#include <QString>

// The program's own icons, from the resource file.
class CResourceIcons
{
public:
    // Folder icon kinds 0-14 (tree image index) and item types 0-13 (list image index);
    // an index out of range gives a null icon.
    static QIcon FolderKind(int kind);
    static QIcon ItemType(int type);
    static int FolderKindCount();
    static int ItemTypeCount();

    // A resource path such as ":/icons/toolbar/find.svg".
    static QIcon Named(const QString& resourcePath);
    static QIcon Application();
};
