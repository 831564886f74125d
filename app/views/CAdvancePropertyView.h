#pragma once

#include <QWidget>

class CHexPreviewDlg;
class CTextPreviewDlg;
class QTableWidget;
class QTabWidget;

// Properties (name, tag, type, data) in a grid over three tabs that show the raw value of the
// current row, read from the file named in its hidden fifth column: as hex, as 8-bit text and
// as UTF-16 text. A host adds the rows.
class CAdvancePropertyView : public QWidget
{
    Q_OBJECT

public:
    // What is read of a value file; the rest is not shown.
    static constexpr qint64 kMaxValueBytes = 16 * 1024 * 1024;
    static constexpr int kPathColumn = 4;

    explicit CAdvancePropertyView(QWidget* parent = nullptr);

    void AddPropertyRow(const QString& name, const QString& tag, const QString& type, const QString& data,
                        const QString& valuePath);
    // Shows the value of the current row; called when the current row changes.
    void OnRowChanged();

    QTableWidget* Grid() const { return m_grid; }
    CHexPreviewDlg* HexDlg() const { return m_hexDlg; }
    CTextPreviewDlg* TextDlg() const { return m_textDlg; }
    CTextPreviewDlg* UnicodeDlg() const { return m_unicodeDlg; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowValueFile(const QString& path);

    QTabWidget* m_tabs;
    QTableWidget* m_grid;
    CHexPreviewDlg* m_hexDlg;
    CTextPreviewDlg* m_unicodeDlg;
    CTextPreviewDlg* m_textDlg;
    int m_nLastRow = -1;
};
