#include "CDlgSaving2.h"

#include "CMirelPropSheet.h"
#include "CSaveChoices.h"

#include <QLabel>
#include <QVBoxLayout>

CDlgSaving2::CDlgSaving2(CSaveChoices& choices, QWidget* parent) : CMirelPropPage(parent), m_choices(choices) {}

void CDlgSaving2::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Every item of the checked folders is saved."), this));
    layout->addStretch();
}

void CDlgSaving2::OnSetActive()
{
    if (m_pSheet != nullptr)
        m_pSheet->setWindowTitle(QStringLiteral("Apply Filters"));
    SetWizardButtons(1 | 2);
}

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
    const bool store = m_choices.m_nSaveType == CSaveChoices::kPst || m_choices.m_nSaveType == CSaveChoices::kStore;
    m_bSaveToOeStore = store ? 1 : 0;
    m_choices.m_bSaveToOeStore = store;
    if (m_pSheet != nullptr) {
        m_pSheet->m_bTopicFlag2 = m_bSaveToOeStore;
        if (m_choices.m_nSaveType == CSaveChoices::kMsg)
            m_pSheet->m_bTopicFlag1 = 1;
        // Next lands on the page after the current one.
        m_pSheet->SetActivePage(NextPageOf(m_choices.m_nSaveType) - 1);
    }
    return 0;
}
