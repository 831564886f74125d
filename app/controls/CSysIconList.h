#pragma once

#include <QIcon>
#include <QString>

// The program-wide list of file-type icons. A file name maps to the index of its type's icon,
// by name alone (the file need not exist); every name of one type shares an index, and
// indexes stay valid for the life of the program.
class CSysIconList
{
public:
    virtual ~CSysIconList() = default;

    static int GetIconIndex(const QString& fileName);
    static QIcon Icon(int index);
    static int Count();
};
