#pragma once

#include <QString>

// Makes a fresh work folder below a temporary folder: "TempBkp/" when that does not exist,
// else the first missing "TempBkp/((n))/" for n from 0, so gaps left by deleted folders are
// used again. Returns the folder with a trailing "/", or an empty text when it could not be
// made. The folder is remembered for RemoveMadeBackupWorkFolders.
QString MakeBackupWorkFolder(const QString& tempFolder);

// The folder MakeBackupWorkFolder would make, without making it.
QString NextBackupWorkFolder(const QString& tempFolder);

// Removes the folders that MakeBackupWorkFolder made in this process and that are empty now,
// the newest first (a folder made inside an older one goes before it), and forgets them all;
// returns how many were removed. The program calls it when it exits: a closing archive leaves
// its work folder behind, emptied, so that the next open of the session takes another name.
// A folder that was there before, or that holds anything, stays.
int RemoveMadeBackupWorkFolders();
