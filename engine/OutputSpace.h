#pragma once

#include <QString>

// Why an output cannot take any more data, from the text of a failed write (ours, or the writer
// program's, which words system errors the same way) or from the free space left in the output's
// folder: the disk or the user's quota is full, or the one file that every item goes into (a PST
// or MBOX file: singleFile) reached the largest size the disk or a limit allows. Empty when the
// failure has another cause; an item that fails for one of these reasons would be followed by
// every later one.
QString OutOfSpaceCause(const QString& failure, const QString& folder, bool singleFile);
