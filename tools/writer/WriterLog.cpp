/*
 * Defines the writer's log category, silent below warnings by default.
 */
#include "WriterLog.h"

Q_LOGGING_CATEGORY(lcWriter, "olm.writer.commands", QtWarningMsg)
