#pragma once

class QString;
class QWidget;

// The width a window needs for its title bar to show the whole caption as the window system
// shows it (with the program's name appended), beside the bar's icon and buttons.
int CaptionRoomWidth(const QString& caption);

// Widens a window whose contents alone would make it too narrow for its caption; call it once
// the caption and the contents are set.
void KeepRoomForCaption(QWidget* window);
