#pragma once

#include <QString>
#include <QStringList>

// The paths of every file below the folder, in every sub-folder, sorted: what a run left behind.
QStringList FilesBelow(const QString& folder);
