#pragma once

#include <QDateTime>
#include <QString>

// Finishing a contact, event, task or journal message before it is stored: its subject gets the
// item type in front, its date the item's time, and a message without a body gets the item's
// property text as its body.

// Rewrites the message at emlPath in place; the file as it came in stays beside it with "_"
// appended. folder receives "temp12as.part" and "ExtraInformation.txt". False, with the message
// left as it came in, when it cannot be loaded or saved.
bool FinishEmlWithCdo(const QString& folder, const QString& emlPath, const QString& propertyText,
                      const QString& rtfFile, qint64 itemTime, const QString& typeText);

// An empty text when the text holds only blanks, line breaks, tabs, U+0001, "#", "&", ".", "0"
// and ";"; else the text unchanged.
QString EmptyIfFiller(const QString& text);

// The FILETIME (UTC) in local time; now when it is no time or its year is 1900 or earlier.
QDateTime FileTimeToDateOrNow(qint64 fileTime);

// The text of an RTF file, read as UTF-16 or as 8-bit text, whichever gives the longer text;
// the file's length in *length. Empty when the file cannot be read.
QString ReadRtfFile(const QString& path, qint64* length);
