#pragma once

#include <QString>

// The folder of the files the viewer writes for its helper programs (the writer's status file),
// with a trailing "/": "Temp/" in the user's data folder for this program (below $XDG_DATA_HOME,
// by default ~/.local/share/olmviewer), created level by level, closed to other users. Empty
// when it cannot be made. The viewer and the writer program both call this, so they meet.
QString GetAppTempFolder();

// The status file of the item handed to the writer, in GetAppTempFolder().
inline constexpr char kWriterStatusFileName[] = "11comtextqz.t";
