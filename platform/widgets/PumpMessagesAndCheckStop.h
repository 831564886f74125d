#pragma once

// Handles every waiting event of the UI thread, dropping right-button presses and
// double-clicks meanwhile, so that a long operation keeps the window alive without a
// context menu opening in the middle of it. May be nested.
void PumpMessages();

// The engine's pump callback: pumps, then returns 1 when the stop source (a
// CStopRequestSource*, passed as the callback's argument) asks to stop, else 0.
unsigned char PumpMessagesAndCheckStop(void* stopSource);
