/*
 * Writes the grid's rows as an HTML table into a new file. ReportHtml builds the whole document in
 * memory: a charset line, the fixed header row, then, for each model row, its number and six cells
 * from kReportColumns, each converted by CellText. ChooseFolder asks for a folder and turns down
 * optical-disc file systems. Write then picks a name with FreeReportName and creates the file
 * exclusively, trying again when the name is taken first.
 */
#include "CListReportWriter.h"

#include "CItemGridModel.h"
#include "CMessageBox.h"
#include "CShell.h"
#include "ItemGridRow.h"
#include "ItemType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

const QString kFolderPrompt = QStringLiteral("Select location to save HTML file");
const QString kReadOnlyMediaText = QStringLiteral("Please appropriate path for saving HTNL file.");

struct ReportColumn
{
    int cell;
    CListReportWriter::CellKind kind;
};

// Item Type, Attachment, From, Subject, Date/Time and Stat.
constexpr ReportColumn kReportColumns[] = {
    {kCellIcon, CListReportWriter::CellKind::ItemType}, {kCellAttachment, CListReportWriter::CellKind::Attachment},
    {kCellFrom, CListReportWriter::CellKind::Text},     {kCellSubject, CListReportWriter::CellKind::Text},
    {kCellDateTime, CListReportWriter::CellKind::Text}, {kCellLostDeleted, CListReportWriter::CellKind::Text},
};

const char* const kHeaderLines[] = {
    "<TABLE BORDER=1>",    "<TR>",          "<TH>S.No</TH>",    "<TH>Item Type</TH>",
    "<TH>Attachment</TH>", "<TH>From</TH>", "<TH>Subject</TH>", "<TH>Date/Time</TH>",
    "<TH>Stat</TH>",       "</TR>",
};

QByteArray TableCell(const QString& text)
{
    if (text.isEmpty())
        return "<TD>&nbsp;</TD>\n";
    // Archive texts are shown as text, never read as markup.
    return "<TD>" + text.toHtmlEscaped().toUtf8() + "</TD>\n";
}

} // namespace

QString CListReportWriter::ItemTypeName(int image)
{
    switch (image) {
    case kItemTypeJournal:
        return QStringLiteral("Journal");
    case kItemTypeTask:
        return QStringLiteral("Task");
    case kItemTypeAppointment:
        return QStringLiteral("Calendar");
    case kItemTypeContact:
    case kItemTypeContactFolder:
        return QStringLiteral("Contact");
    default:
        return QStringLiteral("Email");
    }
}

QString CListReportWriter::CellText(const CGridCell* cell, CellKind kind)
{
    if (cell == nullptr)
        return {};
    switch (kind) {
    case CellKind::ItemType:
        return ItemTypeName(cell->Image());
    case CellKind::Attachment:
        // Any other image in the attachment column gives the cell's own text.
        return cell->Image() == kImageAttachment ? QStringLiteral("Yes") : cell->Text();
    case CellKind::Text:
        break;
    }
    return cell->Text();
}

QByteArray CListReportWriter::ReportHtml(const CItemGridModel& grid)
{
    QByteArray html = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\n";
    for (const char* line : kHeaderLines)
        html += QByteArray(line) + '\n';
    for (int row = 0; row < grid.GetRowCount(); ++row) {
        const CGridRow* gridRow = grid.RowAt(row);
        // Rows come straight from the model and are numbered from 1 in its order.
        html += "<TR><TD>" + QByteArray::number(row + 1) + "</TD>\n";
        for (const ReportColumn& column : kReportColumns)
            html += TableCell(CellText(gridRow->GetItem(column.cell), column.kind));
        html += "</TR>\n";
    }
    html += "</TABLE BORDER=1>\n";
    return html;
}

bool CListReportWriter::IsOnReadOnlyMedia(const QString& folder)
{
    const QStorageInfo storage(folder);
    const QByteArray type = storage.fileSystemType();
    // QStorageInfo reports the file system's type name. iso9660 and udf are the file systems of
    // optical discs.
    return type == "iso9660" || type == "udf";
}

QString CListReportWriter::ChooseFolder(QWidget* parent)
{
    const QString chosen = CShell::BrowseForFolder(parent, kFolderPrompt);
    if (chosen.isEmpty())
        return {};
    if (IsOnReadOnlyMedia(chosen)) {
        CMessageBox::Show(parent, kReadOnlyMediaText);
        return {};
    }
    return chosen;
}

QString CListReportWriter::FreeReportName(const QString& folder)
{
    const QDir dir(folder);
    QString name = QStringLiteral("QuensoDravikReport.html");
    // Suppose the plain name and "(0)" are both taken. The loop sets "(0)" at number 0, finds it
    // taken, sets "(1)" at number 1, and returns "(1)" if it is free. No more than
    // kMaxNumberedNames numbered names are tried.
    for (int number = 0; QFileInfo::exists(dir.filePath(name)); ++number) {
        if (number == kMaxNumberedNames)
            return {};
        name = QStringLiteral("QuensoDravikReport(%1).html").arg(number);
    }
    return name;
}

QString CListReportWriter::Write(const QString& folder, const CItemGridModel& grid)
{
    // The HTML is built once, before any file is made, and reused on each attempt.
    const QByteArray html = ReportHtml(grid);
    // A name found free can be taken before it is opened; the next free one is tried then.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name = FreeReportName(folder);
        if (name.isEmpty())
            return {};
        QFile file(QDir(folder).filePath(name));
        // NewOnly makes open fail when the file already exists, so a file made between the name
        // check and this point is never overwritten.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A failure because the name is now taken leads to another try. Any other open failure
            // ends the write.
            if (QFileInfo::exists(file.fileName()))
                continue;
            return {};
        }
        if (file.write(html) != html.size() || !file.flush()) {
            // A short write or a failed flush removes the incomplete file.
            file.remove();
            return {};
        }
        return file.fileName();
    }
    return {};
}
