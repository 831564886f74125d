/*
 * Qt writes UUIDs in lower-case hex; toUpper gives the upper-case form.
 */
#include "NewGuidName.h"

#include <QUuid>

QString NewGuidName()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}
