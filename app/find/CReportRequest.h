#pragma once

#include "CFindCriteria.h"

#include <QString>

// What the Find dialog is opened for: a search, or an analysis report (mode 1-4) with the title
// of its chart and the headers of its grid's two columns.
struct CReportRequest
{
    int mode = ReportModeSearch;
    QString title;
    QString column1;
    QString column2;
};
