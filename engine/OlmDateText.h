#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Date texts of item files.
//
// Zone convention: times in item files are UTC, and every FILETIME number (100-ns units
// since 1601-01-01) is UTC. A display text ("YYYY-MM-DD HH:MM:SS") is UTC unless it went
// through DisplayTextToLocalTime; such a local text becomes a FILETIME only through
// LocalDateToFileTimeText, which converts it back to UTC first. FormatFileTimeForDisplay
// shows a FILETIME in local time. So a time is shifted to local time once, at display.
//
// A text that does not hold a readable date gives an empty result (or an invalid value),
// never a made-up date.

// A date-time as a display text, "YYYY-MM-DD HH:MM:SS", in the zone it carries.
QString FormatDisplayText(const QDateTime& dateTime);

// "2011-07-08T12:08:34" -> "2011-07-08 12:08:34": the first 10 characters, a blank, then
// everything after the first "T" (any suffix after the seconds is kept). A text without
// "T" keeps what follows its date part.
QString OlmDateToDisplayText(const QString& text);

// A UTC display text shifted to local time, the date moving with the time:
// at UTC+05:30, "2011-07-08 20:45:10" -> "2011-07-09 02:15:10".
QString DisplayTextToLocalTime(const QString& text);

// The six numbers read at fixed positions (year 0-3, month 5-6, day 8-9, hour 11-12,
// minute 14-15, second 17-18), so the OLM form and the display form read alike; a time
// missing from the end reads as midnight. Invalid when the text is not a date and time.
QDateTime ParseDateText(const QString& text, Qt::TimeSpec zone);

// A local display text (from DisplayTextToLocalTime) shifted back to a UTC display text.
QString LocalDisplayTextToUtc(const QString& text);

// A UTC date text (OLM or display form) as a FILETIME number written in decimal.
QString OlmDateToFileTimeText(const QString& text);

// A local display text (from DisplayTextToLocalTime) as a FILETIME number, via UTC.
QString LocalDateToFileTimeText(const QString& text);

std::optional<qint64> FileTimeFromDateTime(const QDateTime& dateTime);
QDateTime DateTimeFromFileTime(qint64 fileTime);
// A FILETIME as a local date-time; invalid when the number is no time.
QDateTime OleDateFromFileTime(qint64 fileTime);

// A decimal FILETIME text shown in local time as "Fri 07/08/2011 15:30 PM" (24-hour
// hours with the AM/PM designator); empty when it is not a time or the local year is 1900
// or earlier.
QString FormatFileTimeForDisplay(const QString& text);
