#pragma once

#include <QString>

// Property text: how contacts, events, tasks and notes carry their fields to the writers.
// One line per non-empty property: "<ITEM>" name " : " value "</ITEM>\r\n". Date properties
// hold FILETIME numbers (UTC) and are shown in local time when the text is read back.

// The text with one line appended, or unchanged when the value is empty.
QString AppendItemLine(const QString& text, const QString& value, const QString& name);

// A labelled line of a contact card: label " : " value CR LF; unchanged for an empty value.
QString AppendLabelLine(const QString& text, const QString& value, const QString& label);

// The number of lines: occurrences of "</ITEM>".
int GetItemTextCount(const QString& text);

// Line n (from 0) without its tags; empty when the text has fewer lines.
QString GetItemTextLine(const QString& text, int n);

// The text cut before its first "</ITEM>", with every "<ITEM>" and "</ITEM>" removed.
QString StripItemTags(const QString& text);

// Splits a line at its first " : "; both empty when there is none.
void SplitItemText(const QString& line, QString& name, QString& value);

// The text rebuilt line by line with the date properties shown as readable local dates.
// Text outside the lines is dropped.
QString FormatItemTextDates(const QString& text);
