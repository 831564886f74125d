#pragma once

#include <QString>

class CGridCell;
class CItemGridModel;
class QWidget;

// The message list as an HTML table in a new file of a folder the user picks, opened in the
// desktop's browser afterwards.
class CListReportWriter
{
public:
    static constexpr int kMaxNumberedNames = 100000;

    // Asks for the folder; an empty text when the user cancelled or picked read-only media
    // (then after telling so).
    static QString ChooseFolder(QWidget* parent);
    // "QuensoDravikReport.html", or the first of "QuensoDravikReport(0).html", "(1)", ... that
    // is free in the folder; empty when none is.
    static QString FreeReportName(const QString& folder);
    // Writes the report into a new file of the folder; the file's path, or an empty text when
    // no new file could be written. An existing file is never replaced.
    static QString Write(const QString& folder, const CItemGridModel& grid);
    // The report's HTML for the grid's rows.
    static QByteArray ReportHtml(const CItemGridModel& grid);

    // The text of a report cell: the item type by the cell's image, "Yes" for an attachment
    // image, else the shown text.
    enum class CellKind
    {
        Text,
        ItemType,
        Attachment,
    };
    static QString CellText(const CGridCell* cell, CellKind kind);
    static QString ItemTypeName(int image);

private:
    static bool IsOnReadOnlyMedia(const QString& folder);
};
