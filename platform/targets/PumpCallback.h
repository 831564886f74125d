#pragma once

// The message-pump callback that long engine loops call at every step. It handles
// pending window events and returns non-zero when the user asked to stop.
using PumpCallback = unsigned char (*)(void* frame);
