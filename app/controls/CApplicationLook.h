#pragma once

#include "LookIds.h"

#include <QPalette>
#include <QString>

// The program's looks, chosen by the look commands of LookIds: each is a Qt style with a
// palette; the four silver ids are all the program's own look.
class CApplicationLook
{
public:
    static constexpr int kFirstCommand = LookIds::kFirst;
    static constexpr int kLastCommand = LookIds::kLast;
    static constexpr int kDefaultCommand = LookIds::kDefault;

    static bool IsLookCommand(int commandId);

    // Makes the look the application's style and palette; other ids are ignored.
    static void Apply(int commandId);

    // The object name of the style the look uses ("Windows", "Fusion" or "Mirel2007").
    static QString StyleName(int commandId);
    static QPalette Palette(int commandId);
};
