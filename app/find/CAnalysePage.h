#pragma once

#include "ControlIds.h"

#include <QWidget>

class CFindMessageDlg;
class CItemReportCtrl;
class QChart;
class QChartView;
class QLabel;
class QProgressBar;
class QPushButton;

// The analysis page of the Find dialog in a report mode: "Analyse" counts the items of the
// checked folders by the report's key, then charts the ten largest counts and lists every
// key with its count, largest first.
class CAnalysePage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kAnalyseId = ControlIds::Analyse::kAnalyse;
    static constexpr int kChartId = ControlIds::Analyse::kChart;
    static constexpr int kGridId = ControlIds::Analyse::kGrid;
    static constexpr int kChartedKeys = 10;
    static const QString kAnalyseText;
    static const QString kStopText;

    CAnalysePage(CFindMessageDlg& dialog, QWidget* parent = nullptr);

    void OnAnalyse();

    QPushButton* AnalyseButton() const { return m_analyse; }
    CItemReportCtrl* Grid() const { return m_grid; }
    QChart* Chart() const;
    QProgressBar* ProgressBar() const { return m_progress; }
    QLabel* WaitText() const { return m_waitText; }

private:
    void ShowCounts();
    void ShowRunning(bool running);

    CFindMessageDlg& m_dialog;
    QPushButton* m_analyse;
    QProgressBar* m_progress;
    QLabel* m_waitText;
    QChartView* m_chartView;
    CItemReportCtrl* m_grid;
};
