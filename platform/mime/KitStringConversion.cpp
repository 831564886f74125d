/*
 * Converts between Qt strings and the MIME library's UTF-8 C strings.
 */
#include "KitStringConversion.h"

QString CkToCString(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QByteArray CStringToCk(const QString& text)
{
    return text.toUtf8();
}
