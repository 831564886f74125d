#pragma once

#include <QLoggingCategory>

// Why a command of the writer failed (off by default: QT_LOGGING_RULES="olm.writer.commands.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcWriter)
