#pragma once

#include <QPalette>
#include <QString>

// The program's looks, chosen by the look commands 32833-32842: each is a Qt style with a
// palette; 32838-32841 are all the program's own look.
class CApplicationLook
{
public:
    static constexpr int kFirstCommand = 32833;
    static constexpr int kLastCommand = 32842;
    static constexpr int kDefaultCommand = 32839;

    static bool IsLookCommand(int commandId);

    // Makes the look the application's style and palette; other ids are ignored.
    static void Apply(int commandId);

    // The object name of the style the look uses ("Windows", "Fusion" or "Mirel2007").
    static QString StyleName(int commandId);
    static QPalette Palette(int commandId);
};
