#pragma once

#include <QLoggingCategory>

// The engine's diagnostics: why an item was skipped or an operation failed. Off by default;
// QT_LOGGING_RULES="olm.engine.items.debug=true" turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
