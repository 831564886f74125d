/*
 * Adds a row of filter line edits under a horizontal header's captions. EnableFilterBar reserves a
 * strip with a bottom viewport margin and builds the edits, and PlaceFilterEdits lines them up
 * with their sections on every resize, scroll or geometry update. Each keystroke marks its column
 * and restarts one single-shot timer, so FilterChanged fires once per typed column after the
 * typing pauses.
 */
#include "CFilterHeader.h"

#include <QLineEdit>

#include <utility>

namespace {
constexpr int kFilterHeight = 22;
}

CFilterHeader::CFilterHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(kTypingPauseMs);
    connect(&m_typingPause, &QTimer::timeout, this, &CFilterHeader::HandOnTypedFilters);
    connect(this, &QHeaderView::sectionResized, this, &CFilterHeader::PlaceFilterEdits);
    // The edits are rebuilt when columns are added or removed, but only once the bar is on.
    connect(this, &QHeaderView::sectionCountChanged, this, [this] {
        if (m_bFilterBar)
            CreateFilterEdits();
    });
}

void CFilterHeader::EnableFilterBar(const QString& prompt, const QList<int>& columns)
{
    m_bFilterBar = true;
    m_strPrompt = prompt;
    m_filterColumns = columns;
    // The bottom margin shrinks the captions' viewport; PlaceFilterEdits puts the edits just below
    // it.
    setViewportMargins(0, 0, 0, kFilterHeight);
    CreateFilterEdits();
    updateGeometry();
}

QLineEdit* CFilterHeader::FilterEdit(int column) const
{
    return column >= 0 && column < m_edits.size() ? m_edits.at(column).data() : nullptr;
}

QSize CFilterHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    if (m_bFilterBar)
        size.setHeight(size.height() + kFilterHeight);
    return size;
}

void CFilterHeader::updateGeometries()
{
    QHeaderView::updateGeometries();
    PlaceFilterEdits();
}

void CFilterHeader::CreateFilterEdits()
{
    // A QPointer turns null for a box already destroyed elsewhere, and deleting null does nothing.
    for (const QPointer<QLineEdit>& edit : std::as_const(m_edits))
        delete edit.data();
    m_edits.clear();
    for (int column = 0; column < count(); ++column) {
        // Columns without a box keep a null entry, so m_edits stays indexed by column.
        if (!m_filterColumns.isEmpty() && !m_filterColumns.contains(column)) {
            m_edits.append(nullptr);
            continue;
        }
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("filter%1").arg(column));
        edit->setPlaceholderText(m_strPrompt);
        edit->setClearButtonEnabled(false);
        connect(edit, &QLineEdit::textChanged, this, [this, column] {
            m_typedColumns.insert(column);
            // Restarting the timer pushes the pause back: typing "ab" with keys 100 ms apart fires
            // once, 300 ms after the "b", with one FilterChanged for that column.
            m_typingPause.start();
        });
        m_edits.append(edit);
    }
    PlaceFilterEdits();
}

void CFilterHeader::HandOnTypedFilters()
{
    // The set is emptied before emitting, so a box changed by a receiver starts a new round.
    const QSet<int> columns = std::exchange(m_typedColumns, {});
    for (int column : columns) {
        if (const QLineEdit* edit = FilterEdit(column))
            Q_EMIT FilterChanged(column, edit->text());
    }
}

void CFilterHeader::PlaceFilterEdits()
{
    const int top = viewport()->geometry().bottom() + 1;
    for (int column = 0; column < m_edits.size(); ++column) {
        QLineEdit* edit = m_edits.at(column);
        if (edit == nullptr)
            continue;
        const int width = sectionSize(column);
        // Hidden or zero-width columns have their box hidden.
        if (isSectionHidden(column) || width <= 0) {
            edit->hide();
            continue;
        }
        // sectionViewportPosition follows horizontal scrolling, so each box moves with its column.
        edit->setGeometry(sectionViewportPosition(column), top, width, kFilterHeight);
        edit->show();
    }
}
