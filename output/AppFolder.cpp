/*
 * Gives the running program's folder with a trailing "/", or an empty text when Qt reports none.
 */
#include "AppFolder.h"

#include <QCoreApplication>

QString GetAppFolder()
{
    const QString folder = QCoreApplication::applicationDirPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/');
}
