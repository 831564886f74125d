/*
 * Builds the filter page of the save wizard: six filter tabs, each a filter page object of its
 * own. On Next, the tabs validate in tab order, and the first one that fails is brought to the
 * front while the method returns -1. Once all of them pass, each tab's mode and items are copied
 * into the shared CSaveChoices. The store flag then goes to both the choices and the sheet's
 * m_bTopicFlag2, and the sheet is moved so that Next lands on the page NextPageOf gives for the
 * save type.
 */
#include "CDlgSaving2.h"

#include "CDateFilterPage.h"
#include "CItemTypeFilterPage.h"
#include "CMirelPropSheet.h"
#include "CSaveChoices.h"
#include "CTextFilterPage.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

CDlgSaving2::CDlgSaving2(CSaveChoices& choices, QWidget* parent) : CMirelPropPage(parent), m_choices(choices) {}

void CDlgSaving2::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    auto* instruction =
        new QLabel(QStringLiteral("Select the desired filters to save specific data (Optional)."), this);
    QFont bold = instruction->font();
    bold.setBold(true);
    instruction->setFont(bold);
    layout->addWidget(instruction);
    m_wndTabs = new QTabWidget(this);
    m_fromFilter = new CTextFilterPage(m_wndTabs);
    m_toFilter = new CTextFilterPage(m_wndTabs);
    m_subjectFilter = new CTextFilterPage(m_wndTabs);
    m_folderFilter = new CTextFilterPage(m_wndTabs);
    m_typeFilter = new CItemTypeFilterPage(m_wndTabs);
    m_dateFilter = new CDateFilterPage(m_wndTabs);
    m_wndTabs->addTab(m_fromFilter, QStringLiteral("From"));
    m_wndTabs->addTab(m_toFilter, QStringLiteral("To"));
    m_wndTabs->addTab(m_subjectFilter, QStringLiteral("Subject"));
    m_wndTabs->addTab(m_folderFilter, QStringLiteral("Folder Name"));
    m_wndTabs->addTab(m_typeFilter, QStringLiteral("Item Type"));
    m_wndTabs->addTab(m_dateFilter, QStringLiteral("Date Range"));
    layout->addWidget(m_wndTabs);
}

void CDlgSaving2::OnSetActive()
{
    if (m_pSheet != nullptr)
        m_pSheet->setWindowTitle(QStringLiteral("Select Filter(s)"));
    SetWizardButtons(1 | 2);
}

// Message, store and document types share page 3, IMAP goes to 4 and MBOX to 5. Any type not
// listed, such as kPst, goes to page 2.
int CDlgSaving2::NextPageOf(int saveType)
{
    switch (saveType) {
    case CSaveChoices::kMsg:
    case CSaveChoices::kStore:
    case CSaveChoices::kEml:
    case CSaveChoices::kTxt:
    case CSaveChoices::kRtf:
    case CSaveChoices::kDoc:
    case CSaveChoices::kHtml:
    case CSaveChoices::kMhtml:
    case CSaveChoices::kPdf:
        return 3;
    case CSaveChoices::kImap:
        return 4;
    case CSaveChoices::kMbox:
        return 5;
    default:
        return 2;
    }
}

int CDlgSaving2::OnWizardNext()
{
    // The checks are listed in tab order, so the index i of the failing check is also the index of
    // the tab to show.
    const std::function<bool()> tabs[] = {
        [this] { return m_fromFilter->Validate(); },    [this] { return m_toFilter->Validate(); },
        [this] { return m_subjectFilter->Validate(); }, [this] { return m_folderFilter->Validate(); },
        [this] { return m_typeFilter->Validate(); },    [this] { return m_dateFilter->Validate(); },
    };
    for (int i = 0; i < int(std::size(tabs)); ++i) {
        if (!tabs[i]()) {
            m_wndTabs->setCurrentIndex(i);
            return -1;
        }
    }
    // Filters are copied only after every tab has passed, so a refused Next leaves the earlier
    // choices in place.
    m_choices.m_from = {m_fromFilter->m_nMode, m_fromFilter->m_items};
    m_choices.m_to = {m_toFilter->m_nMode, m_toFilter->m_items};
    m_choices.m_subject = {m_subjectFilter->m_nMode, m_subjectFilter->m_items};
    m_choices.m_folder = {m_folderFilter->m_nMode, m_folderFilter->m_items};
    m_choices.m_nTypeMode = m_typeFilter->m_nMode;
    m_choices.m_types = m_typeFilter->m_types;
    m_choices.m_nDateMode = m_dateFilter->m_nMode;
    m_choices.m_firstDates = m_dateFilter->m_firstDates;
    m_choices.m_secondDates = m_dateFilter->m_secondDates;

    // kPst and kStore both count as a store. Page 0 has already put kPst into m_bTopicFlag1, so
    // the destination page tells the two apart: both flags set means PST, and flag 2 alone means
    // the Maildir wording.
    const bool store = m_choices.m_nSaveType == CSaveChoices::kPst || m_choices.m_nSaveType == CSaveChoices::kStore;
    m_bSaveToOeStore = store ? 1 : 0;
    m_choices.m_bSaveToOeStore = store;
    // Routing happens only with a sheet attached. Example: kMbox gives 5, so page 4 becomes active
    // and Next goes on to page 5. The default 2 makes this page, 1, active again, so Next goes to
    // page 2.
    if (m_pSheet != nullptr) {
        m_pSheet->m_bTopicFlag2 = m_bSaveToOeStore;
        // MSG also sets m_bTopicFlag1, which the destination page words as "MSG file(s)". For
        // other types, flag 1 keeps the value page 0 wrote.
        if (m_choices.m_nSaveType == CSaveChoices::kMsg)
            m_pSheet->m_bTopicFlag1 = 1;
        // Next lands on the page after the current one.
        m_pSheet->SetActivePage(NextPageOf(m_choices.m_nSaveType) - 1);
    }
    return 0;
}
