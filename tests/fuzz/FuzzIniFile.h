#pragma once

#include <QByteArray>
#include <QList>

struct FuzzInput;

// The bytes as a settings file: parsed, every section and key looked up by its own name (names
// stay unique ignoring case), written out and parsed again. False when a lookup misses.
bool FuzzIniFile(const QByteArray& input);

QList<FuzzInput> IniFileSeeds();
