#pragma once

#include "CContactCardGrid.h"
#include "CItemGridModel.h"

#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QTableView>

#include <memory>

class CTitleTip;

// Contacts as cards, three to a row, each row as high as its longest card needs, with the
// card's whole text in a title tip under the mouse; a double-click asks for the contact's
// preview. The cards come from the engine through CardGrid().
class CContactCardView : public QTableView
{
    Q_OBJECT

public:
    static constexpr int kColumnWidth = 260;
    static constexpr int kRowHeight = 175;
    static constexpr int kTipOffset = 100;

    explicit CContactCardView(QWidget* parent = nullptr);
    ~CContactCardView() override;

    CItemGridModel* Model() const { return m_pModel; }
    CContactCardGrid* CardGrid() { return &m_cards; }
    int CardCount() const { return m_cards.m_nCardCount; }
    // Removes every card and starts counting again.
    void RemoveAllCards();
    CTitleTip* TitleTip() const { return m_pTitleTip; }
    // The card shown at the cell, or null.
    const CContactCardItem* CardAt(const QModelIndex& index) const;

Q_SIGNALS:
    // The user double-clicked a card.
    void CardActivated(const ContactCardKeys& keys);

protected:
    bool viewportEvent(QEvent* event) override;

private:
    void ShowTitleTip(const QPoint& point);
    void FitRows(int first, int last);
    void OnLeftPress(const QModelIndex& index);

    CItemGridModel* m_pModel;
    CContactCardGrid m_cards;
    CTitleTip* m_pTitleTip;
    QElapsedTimer m_clock;
    qint64 m_nPressAt = -1;
    qint64 m_nActivatedAt = -1;
    QPersistentModelIndex m_pressIndex;
};
