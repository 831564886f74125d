/*
 * Runs the save wizard modally on a copy of the starting choices, so the caller's start is never
 * changed. Six pages are built on that copy, each is given the sheet before being added, and they
 * are added in order: type, filters, PST, destination, IMAP, MBOX. Only an end through Finish
 * returns the copy; any other result returns nothing.
 */
#include "CSaveWizard.h"

#include "CDlgImapSettings.h"
#include "CDlgSaving1.h"
#include "CDlgSaving2.h"
#include "CDlgSaving2_1.h"
#include "CDlgSaving3.h"
#include "CDlgSavingInMBOX.h"
#include "CMirelPropSheet.h"

const QString CSaveWizard::kCaption = QStringLiteral("Save");

std::optional<CSaveChoices> CSaveWizard::Run(QWidget* parent, const CSaveChoices& start)
{
    CSaveChoices choices = start;
    CMirelPropSheet sheet(kCaption, parent);
    auto* type = new CDlgSaving1(choices);
    auto* filters = new CDlgSaving2(choices);
    auto* pst = new CDlgSaving2_1(choices);
    auto* destination = new CDlgSaving3(choices);
    auto* imap = new CDlgImapSettings(choices);
    auto* mbox = new CDlgSavingInMBOX(choices);
    type->m_pSheet = &sheet;
    filters->m_pSheet = &sheet;
    pst->m_pSheet = &sheet;
    destination->m_pSheet = &sheet;
    imap->m_pSheet = &sheet;
    mbox->m_pSheet = &sheet;
    sheet.AddPage(type);
    sheet.AddPage(filters);
    sheet.AddPage(pst);
    sheet.AddPage(destination);
    sheet.AddPage(imap);
    sheet.AddPage(mbox);
    if (sheet.RunModal() != CMirelPropSheet::kFinishId)
        return std::nullopt;
    return choices;
}
