#pragma once

#include <QString>

// A new GUID in registry form: braces, upper-case hex, 38 characters.
// It is the stem of every unique temporary file name.
QString NewGuidName();
