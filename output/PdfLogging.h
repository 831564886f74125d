#pragma once

#include <QLoggingCategory>

// Why a PDF step failed or what it skipped; off by default.
Q_DECLARE_LOGGING_CATEGORY(lcPdf)
