#pragma once

#include <QWizardPage>

class CMirelPropSheet;

// A page of the program's wizard. The sheet calls these handlers; a page steers the sheet
// by making page k current (CMirelPropSheet::SetActivePage) and letting Next land on k + 1.
class CMirelPropPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit CMirelPropPage(QWidget* parent = nullptr);

    // Once, before the page is first shown.
    virtual void OnInitDialog() {}
    // Each time the page becomes current.
    virtual void OnSetActive() {}
    // 0 moves on (to the page after the current one); any other value keeps the page.
    virtual int OnWizardNext() { return 0; }
    virtual int OnWizardBack() { return 0; }
    // False keeps the wizard open.
    virtual bool OnWizardFinish() { return true; }
    // Pages that hold the user's typing: Escape does nothing there and Enter presses the sheet's
    // Next (or Finish) button, whichever field has the keyboard.
    virtual bool ClearsEnterAndEscape() const { return false; }

    void EnsureInitialized();
    CMirelPropSheet* Sheet() const;
    // Posts the button flags (1 Back, 2 Next, 4 Finish) to the sheet.
    void SetWizardButtons(int flags);

private:
    bool m_bInitialized = false;
};
