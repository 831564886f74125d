#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

struct PreviewItemRecord;
class CHelpWindow;
class CMainFrame;
class CSaveRun;
class QKeyEvent;
class QWidget;

// The main window's commands that are not archive work: settings, help, Stop, the recovery
// snapshot, an item's properties, and the keys and mouse rules that hold for the whole program
// while the main window or its "Processing..." window is active, during long work too (Ctrl+R,
// Ctrl+X, Ctrl+H, F6; the split bars that cannot be dragged). F1 opens the help of whichever
// window has the keyboard.
class CFrameCommands : public QObject
{
    Q_OBJECT

public:
    static const QString kHelpMissingText;
    static const QString kSnapshotFilter;

    explicit CFrameCommands(CMainFrame& frame);
    ~CFrameCommands() override;

    // Binds the command handlers and starts watching the keys.
    void Install();

    void OnSettings();
    void OnAdvanceSettings();
    void OnSoftwareHelp();
    qintptr OnShowHelpTopic(int topic);
    // F1: the help topic of that window, over it.
    void OnContextHelp(QWidget* window);
    void OnLoadSnapshot();
    void OnSaveSnapshot();
    // The archive a snapshot saves: the one of the folder tree's current item, else the first
    // one of the tree; empty when the tree holds none.
    QString SnapshotArchivePath() const;
    // The properties of a row's item in a window of their own.
    void ShowItemProperties(const PreviewItemRecord& record, const QString& title, const QString& key,
                            const QString& key2);

    CHelpWindow* HelpWindow() const;
    CSaveRun& SaveRun() const { return *m_pSaveRun; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsFrameActive() const;
    static bool IsFirstReceiver(const QObject* watched);
    bool IsContextHelpKey(const QObject* watched, const QKeyEvent& key) const;
    void OnKeyPress(const QKeyEvent& key);
    bool IsLockedSplitBar(QObject* watched) const;
    void FocusNextPane(int step);
    static void FocusFirstChild(QWidget* pane);
    QWidget* HelpOwner() const;
    static bool IsBlockedBy(const QWidget* window, const QWidget* modal);
    CHelpWindow* ShowHelp(const QString& page, QWidget* owner);
    void ShowHelpTopic(int topic, QWidget* owner);

    CMainFrame& m_frame;
    QPointer<CHelpWindow> m_helpWindow;
    std::unique_ptr<CSaveRun> m_pSaveRun;
};
