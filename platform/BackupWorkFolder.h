#pragma once

#include <QString>

// Makes a fresh work folder below a temporary folder: "TempBkp/" when that does not exist,
// else the first missing "TempBkp/((n))/" for n from 0, so gaps left by deleted folders are
// used again. Returns the folder with a trailing "/", or an empty text when it could not be
// made.
QString MakeBackupWorkFolder(const QString& tempFolder);

// The folder MakeBackupWorkFolder would make, without making it.
QString NextBackupWorkFolder(const QString& tempFolder);
