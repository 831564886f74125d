#pragma once

#include "CMessageTable.h"
#include "ControlIds.h"

#include <QWizard>

class CLinkButton;
class CMirelPropPage;

// The program's modal wizard. Pages are stepped by index: a page may make page k current,
// and Next then lands on k + 1 and Back on k - 1, whatever was visited before. Pages set the
// buttons by posting PSM_SETWIZBUTTONS (1 Back, 2 Next, 4 Finish); a help link at the head of
// the button row sends the main window the help topic of the current step.
class CMirelPropSheet : public QWizard
{
    Q_OBJECT

public:
    static constexpr int kFinishId = ControlIds::PropSheet::kFinish;
    static constexpr int kCancelId = ControlIds::PropSheet::kCancel;
    static constexpr int kHelpLinkId = ControlIds::PropSheet::kHelpLink;

    CMirelPropSheet(const QString& caption, QWidget* parent = nullptr, int startPage = 0);

    // Pages take the index of their order.
    int AddPage(CMirelPropPage* page);
    // Runs the wizard; kFinishId when the user finished, kCancelId otherwise.
    int RunModal();

    int GetActiveIndex() const { return currentId(); }
    CMirelPropPage* GetActivePage() const;
    // Shows page k now, without asking the current page.
    void SetActivePage(int index);
    void SetWizardButtons(int flags);
    int WizardButtons() const { return m_nWizardButtons; }

    void OnHelpLinkClicked();
    static int HelpTopic(int pageIndex, bool topicFlag1, bool topicFlag2);
    // The program's main window, which shows help; the fallback when there is none.
    static QObject* MainWindow(QWidget* fallback);

    unsigned char m_bTopicFlag1 = 0;
    unsigned char m_bTopicFlag2 = 0;
    CLinkButton* m_wndHelpLink;

    bool validateCurrentPage() override;
    int nextId() const override;

public Q_SLOTS:
    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnNext();
    void OnBack();
    void OnPageChanged(int id);
    void PressStepButton();
    void FocusPageOrStepButton();
    void KeepRoomForPageAndButtons();

    CMessageTable m_messages;
    int m_nWizardButtons = 0;
    bool m_bRestarting = false;
};
