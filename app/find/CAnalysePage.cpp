/*
 * Runs a report analysis through the Find dialog's own search and shows the result as a bar chart
 * and a grid. The Analyse button starts the dialog's search and relabels itself Stop. A second
 * press while the search runs asks the host to stop. The dialog's FoldersSearched signal drives
 * the progress bar. When the search returns, ShowCounts takes the sorted counts from the dialog's
 * criteria and rebuilds the chart and the grid.
 */
#include "CAnalysePage.h"

#include "CFindHost.h"
#include "CFindMessageDlg.h"
#include "CItemReportCtrl.h"
#include "ControlId.h"
#include "ShownText.h"
#include "SortReportCounts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

// The button's caption also records its state: OnAnalyse compares it with kStopText to tell a
// start from a stop.
const QString CAnalysePage::kAnalyseText = QStringLiteral("Analyse");
const QString CAnalysePage::kStopText = QStringLiteral("Stop");

CAnalysePage::CAnalysePage(CFindMessageDlg& dialog, QWidget* parent)
    : QWidget(parent), m_dialog(dialog), m_analyse(new QPushButton(kAnalyseText, this)),
      m_progress(new QProgressBar(this)),
      m_waitText(new QLabel(QStringLiteral("Please wait while current process finish "), this)),
      m_chartView(new QChartView(this)),
      m_grid(new CItemReportCtrl({{dialog.Report().column1, 100, -1, false}, {dialog.Report().column2, 100, -1, false}},
                                 this))
{
    setObjectName(QStringLiteral("CAnalysePage"));
    SetControlId(this, ControlIds::Analyse::kPage);
    m_analyse->setObjectName(QStringLiteral("m_analyse"));
    SetControlId(m_analyse, kAnalyseId);
    // Without this, Enter in the dialog could press Analyse.
    m_analyse->setAutoDefault(false);
    SetControlId(m_progress, ControlIds::Analyse::kProgress);
    m_progress->setValue(0);
    m_chartView->setObjectName(QStringLiteral("m_chart"));
    SetControlId(m_chartView, kChartId);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumHeight(220);
    m_grid->setObjectName(QStringLiteral("m_grid"));
    SetControlId(m_grid, kGridId);
    m_grid->setFrameShape(QFrame::StyledPanel);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    auto* controls = new QHBoxLayout;
    controls->addWidget(m_analyse);
    controls->addWidget(m_progress, 1);
    controls->addWidget(m_waitText);
    layout->addLayout(controls);
    auto* results = new QHBoxLayout;
    results->addWidget(m_chartView, 2);
    results->addWidget(m_grid, 1);
    layout->addLayout(results, 1);
    connect(m_analyse, &QPushButton::clicked, this, &CAnalysePage::OnAnalyse);
    // The bar and the wait text are there while an analysis runs, and only then.
    ShowRunning(false);
    // Once every folder is counted the summary comes up: nothing is left to wait for.
    connect(&m_dialog, &CFindMessageDlg::FoldersSearched, this, [this](int done, int total) {
        // Example: 3 of 8 folders done sets the bar to 3*100/8 = 37.
        if (done < total)
            m_progress->setValue(done * 100 / total);
        else
            ShowRunning(false);
    });
}

void CAnalysePage::ShowRunning(bool running)
{
    m_progress->setValue(0);
    m_progress->setVisible(running);
    m_waitText->setVisible(running);
}

QChart* CAnalysePage::Chart() const
{
    return m_chartView->chart();
}

void CAnalysePage::OnAnalyse()
{
    // OnFindNow runs while the button reads Stop; a press that arrives during it comes back here
    // and takes the stop branch.
    m_analyse->setEnabled(true);
    if (m_analyse->text() == kStopText) {
        m_dialog.Host().RequestStop();
        return;
    }
    m_analyse->setText(kStopText);
    ShowRunning(true);
    // OnFindNow can run long enough for the page to be destroyed; after that none of its members
    // may be touched.
    const QPointer<CAnalysePage> alive(this);
    m_dialog.OnFindNow();
    if (!alive)
        return;
    ShowRunning(false);
    ShowCounts();
    m_analyse->setText(kAnalyseText);
}

void CAnalysePage::ShowCounts()
{
    m_grid->RemoveAll();
    QChart* chart = Chart();
    // removeAllSeries deletes the old series, but removeAxis only detaches an axis, so the axes
    // are deleted here.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(m_dialog.Report().title);

    CFindCriteria& criteria = m_dialog.Criteria();
    // The names are sorted together with their counts, so position i still pairs each name with
    // its count.
    SortReportCounts(criteria.m_statCounts, criteria.m_statNames);
    auto* series = new QBarSeries;
    int largest = 0;
    CItemGridModel* model = m_grid->Model();
    // Stopping at the shorter list keeps every name paired with a count.
    for (qsizetype i = 0; i < criteria.m_statNames.size() && i < criteria.m_statCounts.size(); ++i) {
        const QString& name = criteria.m_statNames.at(i);
        const int count = criteria.m_statCounts.at(i);
        // Only the first kChartedKeys entries, the largest after sorting, become bars; every entry
        // gets a grid row.
        if (i < kChartedKeys) {
            // The legend lays its labels out on every paint; the grid below keeps the whole key.
            auto* set = new QBarSet(ShownText(name));
            set->append(count);
            series->append(set);
            largest = qMax(largest, count);
        }
        // Each row has two cells: the full key and its count as text.
        std::unique_ptr<CGridRow> row = model->CreateRow(2);
        row->GetItem(0)->SetValue(name);
        row->GetItem(1)->SetValue(QString::number(count));
        model->AddRow(std::move(row), false);
    }
    model->ShowPendingRows();
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(m_dialog.Report().column1);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* values = new QValueAxis;
    values->setTitleText(QStringLiteral("Counts"));
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    // Whole numbers on round steps, set once the series is attached (attaching resets the range).
    values->setRange(0, qMax(1, largest));
    values->applyNiceNumbers();
    values->setLabelFormat(QStringLiteral("%.0f"));
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignRight);
    m_chartView->update();
    update();
}
