/*
 * Defines the engine's log category; debug messages stay off unless enabled.
 */
#include "EngineLog.h"

Q_LOGGING_CATEGORY(lcEngine, "olm.engine.items", QtWarningMsg)
