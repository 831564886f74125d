/*
 * Defines lcPdf; below warnings it stays silent by default.
 */
#include "PdfLogging.h"

Q_LOGGING_CATEGORY(lcPdf, "olm.output.pdf", QtWarningMsg)
