#pragma once

#include "CContactCardGrid.h"
#include "CGridTarget.h"
#include "CListViewTarget.h"

#include <QTableView>
#include <QWidget>

class CBusyAnimation;
class CIconStatic;

// A report grid that the engine fills: the rows it was given, shown through a model.
class CItemReportCtrl : public QTableView, public CGridTarget
{
    Q_OBJECT

public:
    CItemReportCtrl(const QStringList& headers, QWidget* parent = nullptr);

    int GetColumnCount() const override;
    CGridRow* AddRow(std::unique_ptr<CGridRow> row, bool redraw) override;
    void RemoveAll();
    int GetRowCount() const;
    const CGridRow* GetRow(int row) const;
    // Makes the row current with notification; false outside the grid.
    bool SetCurSel(int row);

private:
    class Model;
    Model* m_model;
};

// The upper right pane: the items of the folder listed last. A plain form that serves until
// the full list view lands.
class CQuensoListView : public QWidget, public CListViewTarget
{
    Q_OBJECT

public:
    static constexpr int kCaptionHeight = 21;

    explicit CQuensoListView(QWidget* parent = nullptr);

    void SetFolder(const QString& text, const QIcon& icon, unsigned char showPlanner, int kind,
                   unsigned char showCards);
    int UpdateCount(const QIcon& icon);
    CContactCardGrid* CardGrid() override { return &m_cards; }

    CIconStatic* m_wndCaption;
    CItemReportCtrl* m_grid;
    QWidget* m_planner;
    CBusyAnimation* m_animation;
    QString m_strFolderCaption;
    unsigned char m_bListing = 0;
    unsigned char m_bShowPlanner = 0;
    int m_nRowCount = 0;
    CItemReportCtrl* m_cardGrid;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnRowChanged();

    CContactCardGrid m_cards;
    const CGridRow* m_pLastRow = nullptr;
};
