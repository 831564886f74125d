#pragma once

#include "CFindCriteria.h"
#include "CFolderTreeTarget.h"
#include "CItemGridModel.h"
#include "CMessageTable.h"
#include "CReportRequest.h"
#include "ControlIds.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class CAnalysePage;
class CBusyAnimation;
class CFoundMessageWnd;
class CGridRow;
class CItemReportCtrl;
class CFindHost;
class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Searches the mail of the folders checked in a copy of the main folder tree by sender,
// recipient, subject, attachment and received date, lists the hits of every open archive in
// one grid and opens a hit in a window of its own. Opened with a report mode 1-4 it shows the
// analysis page in place of its search controls and counts items instead.
class CFindMessageDlg : public QDialog
{
    Q_OBJECT

public:
    enum ControlIds
    {
        kFromId = ::ControlIds::FindMessage::kFrom,
        kToId = ::ControlIds::FindMessage::kTo,
        kSubjectId = ::ControlIds::FindMessage::kSubject,
        kAttachmentsId = ::ControlIds::FindMessage::kAttachments,
        kFlaggedId = ::ControlIds::FindMessage::kFlagged,
        kBeforeId = ::ControlIds::FindMessage::kBefore,
        kAfterId = ::ControlIds::FindMessage::kAfter,
        kBeforeDateId = ::ControlIds::FindMessage::kBeforeDate,
        kAfterDateId = ::ControlIds::FindMessage::kAfterDate,
        kFindNowId = ::ControlIds::FindMessage::kFindNow,
        kStopId = ::ControlIds::FindMessage::kStop,
        kNewSearchId = ::ControlIds::FindMessage::kNewSearch,
        kTreeId = ::ControlIds::FindMessage::kTree,
        kAnimationId = ::ControlIds::FindMessage::kAnimation,
        kAnalyseGroupId = ::ControlIds::FindMessage::kAnalyseGroup,
        kResultGridId = ::ControlIds::FindMessage::kResultGrid,
    };
    static const QString kNothingChecked;
    static const QString kNothingCheckedForAnalysis;
    static const QString kNoCriteria;
    static const QString kCloseRefused;
    static const QString kToParse;

    static QList<GridColumn> ResultColumns();

    CFindMessageDlg(CFindHost& host, CReportRequest report = {}, QWidget* parent = nullptr);
    ~CFindMessageDlg() override;

    void OnFindNow();
    void OnStop();
    void OnNewSearch();
    void OnShowResultMenu(const QPoint& screenPoint);
    // Opens the grid's current row in a new found-message window; null when nothing opened.
    CFoundMessageWnd* OpenFoundMessage();

    CFindHost& Host() const { return m_host; }
    CFindCriteria& Criteria() { return m_criteria; }
    int ReportMode() const { return m_report.mode; }
    bool IsSearching() const { return m_bSearching != 0; }
    const CReportRequest& Report() const { return m_report; }
    QTreeWidget* MirrorTree() const { return m_tree; }
    // The main tree's item that a mirror item copies; 0 when it copies none.
    TreeItem SourceOf(const QTreeWidgetItem* mirror) const;
    QTreeWidgetItem* MirrorOf(TreeItem source) const;
    CItemReportCtrl* ResultGrid() const { return m_grid; }
    CAnalysePage* AnalysePage() const { return m_pAnalysePage; }
    QList<CFoundMessageWnd*> FoundWindows() const;
    // The text of the last search's summary; a stopped search says that its count is partial.
    static QString SummaryText(int found, int unread, bool stopped = false);

Q_SIGNALS:
    // A search or an analysis has walked so many of the checked folders.
    void FoldersSearched(int done, int total);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnInitDialog();
    void CreateSearchControls();
    void CreateResultGrid();
    void MirrorFolderTree();
    void RemoveUnparsedRoots();
    void ShowReportControls();
    void OnMirrorItemChanged(QTreeWidgetItem* item);
    void SetDescendantsChecked(QTreeWidgetItem* item, Qt::CheckState state);
    bool ReadCriteria();
    void SearchCheckedFolders();
    void ShowFoundMessage(CFoundMessageWnd& window, const CGridRow& row);
    void CloseFoundWindows();
    bool MayClose();

    CFindHost& m_host;
    CReportRequest m_report;
    CFindCriteria m_criteria;
    unsigned char m_bSearching = 0;
    bool m_bWalking = false; // an engine walks the checked folders
    bool m_bPropagating = false;

    QList<TreeItem> m_sourceItems;
    QList<QTreeWidgetItem*> m_mirrorItems; // parallel to m_sourceItems
    QList<QTreeWidgetItem*> m_checkedItems;
    QList<QPointer<CFoundMessageWnd>> m_foundWindows;
    QList<QIcon> m_rowImages;
    CMessageTable m_messages;

    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_subject = nullptr;
    QList<QLabel*> m_labels;
    QCheckBox* m_before = nullptr;
    QCheckBox* m_after = nullptr;
    QDateTimeEdit* m_beforeDate = nullptr;
    QDateTimeEdit* m_afterDate = nullptr;
    QCheckBox* m_attachments = nullptr;
    QCheckBox* m_flagged = nullptr;
    QPushButton* m_findNow = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_newSearch = nullptr;
    QTreeWidget* m_tree = nullptr;
    CBusyAnimation* m_animation = nullptr;
    QGroupBox* m_analyseGroup = nullptr;
    CItemReportCtrl* m_grid = nullptr;
    CAnalysePage* m_pAnalysePage = nullptr;
};
