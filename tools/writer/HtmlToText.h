#pragma once

#include <QString>

// The readable text of an HTML body, for formats that hold plain text only: tags dropped,
// block ends and <br> as line breaks, list items as "* ", entities decoded; the contents of
// <head>, <script> and <style> left out.
QString HtmlToText(const QString& html);
