#pragma once

#include <QHeaderView>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>

class QLineEdit;

// A grid header with a filter bar under its captions: one edit box per column, kept under
// its column as columns are resized or scrolled. A box's text is handed on once the typing
// pauses, so a person typing a name is not interrupted by a filter pass after every key.
class CFilterHeader : public QHeaderView
{
    Q_OBJECT

public:
    // Typing speed leaves 12 to 120 ms between keys; a longer pause ends a word.
    static constexpr int kTypingPauseMs = 300;

    explicit CFilterHeader(QWidget* parent = nullptr);

    // Shows the bar with a box under each of the columns (all when none are named), each
    // with the prompt.
    void EnableFilterBar(const QString& prompt, const QList<int>& columns = {});
    bool IsFilterBarEnabled() const { return m_bFilterBar; }
    QLineEdit* FilterEdit(int column) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // A box's text, once the typing in it has paused.
    void FilterChanged(int column, const QString& text);

public Q_SLOTS:
    void PlaceFilterEdits();

protected:
    void updateGeometries() override;

private:
    void CreateFilterEdits();
    void HandOnTypedFilters();

    bool m_bFilterBar = false;
    QString m_strPrompt;
    QList<int> m_filterColumns;
    QList<QPointer<QLineEdit>> m_edits;
    QSet<int> m_typedColumns;
    QTimer m_typingPause;
};
