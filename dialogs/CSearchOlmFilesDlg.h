#pragma once

#include "CFileFinder.h"
#include "ControlIds.h"

#include <QBasicTimer>
#include <QDialog>

class CBrowseEdit;
class CBusyAnimation;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// True while a file search runs anywhere in the program.
extern bool g_bFileSearchRunning;

// Finds the OLM archives below a folder. The search runs on the UI thread and keeps the
// window alive by dispatching events after every entry: hits appear as they are found, the
// newest on top, and the Search button turns into Stop.
class CSearchOlmFilesDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = ControlIds::SearchFiles::kDialog;
    static constexpr int kTimerPeriodMs = 100;

    explicit CSearchOlmFilesDlg(QWidget* parent = nullptr);

    void OnSearchOrStop();
    void OnBrowse();
    void OnOK();
    // One step of the busy bar, starting again after its end.
    void StepBusyBar();

    // The folder while searching, the chosen archive after OK.
    QString m_strPath;

    QLabel* m_wndStatus;
    CBusyAnimation* m_wndAnimation;
    QLineEdit* m_edtFolder;
    QPushButton* m_btnBrowse;
    QPushButton* m_btnSearch;
    QProgressBar* m_wndBusyBar;
    QTreeWidget* m_lstFiles;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
    CBrowseEdit* m_wndBrowseEdit;

protected:
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void Layout();
    void RunSearch();
    void SetSearching(bool searching);
    static void OnFinderEvent(CFileFinder* finder, FinderEvent event, void* userValue);

    CFileFinder m_finder;
    QBasicTimer m_timer;
};
