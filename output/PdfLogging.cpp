#include "PdfLogging.h"

Q_LOGGING_CATEGORY(lcPdf, "olm.pdf", QtWarningMsg)
