#pragma once

#include <QByteArray>

// Messages name their MIME boundaries at random: the bytes with each boundary named by the order
// in which its declaration first appears, so that two builds of one message compare equal.
// Declarations are looked for in the first `searchedBytes` bytes (all when negative), which
// spares a search through the bodies of huge messages.
QByteArray WithBoundariesNamed(QByteArray bytes, qsizetype searchedBytes = -1);
