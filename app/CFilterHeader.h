#pragma once

#include <QHeaderView>
#include <QList>
#include <QPointer>

class QLineEdit;

// A grid header with a filter bar under its captions: one edit box per column, kept under
// its column as columns are resized or scrolled.
class CFilterHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit CFilterHeader(QWidget* parent = nullptr);

    // Shows the bar with a box under each of the columns (all when none are named), each
    // with the prompt.
    void EnableFilterBar(const QString& prompt, const QList<int>& columns = {});
    bool IsFilterBarEnabled() const { return m_bFilterBar; }
    QLineEdit* FilterEdit(int column) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void FilterChanged(int column, const QString& text);

public Q_SLOTS:
    void PlaceFilterEdits();

protected:
    void updateGeometries() override;

private:
    void CreateFilterEdits();

    bool m_bFilterBar = false;
    QString m_strPrompt;
    QList<int> m_filterColumns;
    QList<QPointer<QLineEdit>> m_edits;
};
