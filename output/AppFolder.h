#pragma once

#include <QString>

// The folder of the running program, with a trailing "/": the programs shipped with the
// viewer lie beside it.
QString GetAppFolder();
