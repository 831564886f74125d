#pragma once

#include "CContactCardGrid.h"
#include "CItemGridModel.h"

#include <QTableView>

#include <memory>

class CTitleTip;

// Contacts as cards, three to a row, with the card's whole text in a title tip under the
// mouse. The cards come from the engine through CardGrid().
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

protected:
    bool viewportEvent(QEvent* event) override;

private:
    void ShowTitleTip(const QPoint& point);

    CItemGridModel* m_pModel;
    CContactCardGrid m_cards;
    CTitleTip* m_pTitleTip;
};
