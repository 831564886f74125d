/*
 * Base of the wizard's pages: runs OnInitDialog once, on first demand, finds its CMirelPropSheet
 * through the wizard, and posts button flags to that sheet as a message.
 */
#include "CMirelPropPage.h"

#include "CMirelPropSheet.h"
#include "CWindowMessageEvent.h"
#include "WindowMessages.h"

CMirelPropPage::CMirelPropPage(QWidget* parent) : QWizardPage(parent) {}

void CMirelPropPage::EnsureInitialized()
{
    if (m_bInitialized)
        return;
    m_bInitialized = true;
    OnInitDialog();
}

CMirelPropSheet* CMirelPropPage::Sheet() const
{
    return qobject_cast<CMirelPropSheet*>(wizard());
}

void CMirelPropPage::SetWizardButtons(int flags)
{
    if (CMirelPropSheet* sheet = Sheet())
        PostWindowMessage(sheet, PSM_SETWIZBUTTONS, 0, flags);
}
