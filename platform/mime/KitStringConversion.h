#pragma once

#include <QByteArray>
#include <QString>

// The MIME library takes and gives text as UTF-8 C strings; these convert at that boundary.
// A null string gives an empty text.
QString CkToCString(const char* text);
QByteArray CStringToCk(const QString& text);
