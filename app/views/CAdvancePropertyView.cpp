/*
 * Shows a message's properties in a grid on the top half and three previews of the selected value
 * on the bottom half. Each row keeps, in a hidden last column, the path of a file that holds the
 * value. When the current row changes, up to kMaxValueBytes of that file are read and shown as
 * hex, as 8-bit text up to the first zero byte, and as UTF-16 text up to the first zero unit.
 */
#include "CAdvancePropertyView.h"

#include "CHexPreviewDlg.h"
#include "CHexView.h"
#include "CTextPreviewDlg.h"

#include <QFile>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Ends at the first zero byte, so "ab\0cd" shows as "ab"; bytes are read with the local 8-bit
// codec.
QString EightBitText(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromLocal8Bit(end < 0 ? bytes : bytes.left(end));
}

QString Utf16Text(const QByteArray& bytes)
{
    QString text;
    // Little-endian pairs: bytes 41 00 42 00 give "AB". A zero unit ends the text, and an odd last
    // byte is ignored.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = quint16(quint8(bytes.at(i)) | quint8(bytes.at(i + 1)) << 8);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

} // namespace

CAdvancePropertyView::CAdvancePropertyView(QWidget* parent)
    : QWidget(parent), m_tabs(new QTabWidget(this)), m_grid(new QTableWidget(0, 5, this)),
      m_hexDlg(new CHexPreviewDlg(m_tabs)), m_unicodeDlg(new CTextPreviewDlg(m_tabs)),
      m_textDlg(new CTextPreviewDlg(m_tabs))
{
    m_tabs->addTab(m_hexDlg, QStringLiteral("Hex Preview"));
    m_tabs->addTab(m_textDlg, QStringLiteral("Txt Preview"));
    m_tabs->addTab(m_unicodeDlg, QStringLiteral("Unicode Txt Preview"));

    m_grid->setHorizontalHeaderLabels({QStringLiteral("Property Name"), QStringLiteral("Property Tag"),
                                       QStringLiteral("Property Type"), QStringLiteral("Data"), QString()});
    // Only the four visible columns get widths; the path column stays hidden.
    const int widths[] = {100, 100, 250, 250};
    for (int column = 0; column < 4; ++column)
        m_grid->setColumnWidth(column, widths[column]);
    m_grid->setColumnHidden(kPathColumn, true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // Long names and tags stay on their line; the columns can be widened.
    m_grid->setWordWrap(false);
    // Fires also when the cell moves within the same row, which OnRowChanged ignores.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { OnRowChanged(); });
}

void CAdvancePropertyView::AddPropertyRow(const QString& name, const QString& tag, const QString& type,
                                          const QString& data, const QString& valuePath)
{
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    const QString cells[] = {name, tag, type, data, valuePath};
    for (int column = 0; column < 5; ++column)
        m_grid->setItem(row, column, new QTableWidgetItem(cells[column]));
}

void CAdvancePropertyView::OnRowChanged()
{
    const int row = m_grid->currentRow();
    // A cleared selection gives a negative row, and moving between cells of the same row does not
    // read the file again.
    if (row < 0 || row == m_nLastRow)
        return;
    m_nLastRow = row;
    if (const QTableWidgetItem* cell = m_grid->item(row, kPathColumn))
        ShowValueFile(cell->text());
    m_grid->setFocus();
}

void CAdvancePropertyView::ShowValueFile(const QString& path)
{
    // Read-only: a value file the user may not change still shows.
    QFile file(path);
    // An empty path or a file that cannot be opened leaves the earlier previews as they were.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.read(kMaxValueBytes);
    m_hexDlg->HexView()->SetData(bytes);
    m_textDlg->SetText(EightBitText(bytes));
    m_unicodeDlg->SetText(Utf16Text(bytes));
}

void CAdvancePropertyView::resizeEvent(QResizeEvent*)
{
    // With an odd height the tabs get the extra pixel: 301 gives the grid 150 and the tabs 151.
    const int half = height() / 2;
    m_grid->setGeometry(0, 0, width(), half);
    m_tabs->setGeometry(0, half, width(), height() - half);
}
