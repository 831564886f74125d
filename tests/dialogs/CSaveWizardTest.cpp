#include "CSaveWizard.h"

#include "CDlgImapSettings.h"
#include "CDlgSaving1.h"
#include "CDlgSaving2.h"
#include "CDlgSaving2_1.h"
#include "CDlgSaving3.h"
#include "CDlgSavingInMBOX.h"
#include "CMirelPropSheet.h"
#include "CTextFilterPage.h"
#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include <functional>

namespace {

// Enter typed where the keyboard is, as a user types it.
void PressEnter(CMirelPropSheet* sheet)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->window(), sheet) << "the keyboard is in the wizard";
    QTest::keyClick(target, Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace

// On every page Enter does what the step button the page shows does, with its checks: it never
// ends the wizard past them, and never presses Cancel.
TEST(SaveWizardKeys, EnterOnEachPageRunsTheStepButtonsChecks)
{
    struct Case
    {
        const char* type;    // the output type row chosen on the first page
        int page;            // the page reached with Enter
        const char* caption; // the sheet's caption there
        std::function<void(CMirelPropSheet*)> prepare;
        QString message; // what the last Enter says, keeping the page
    };
    const auto typeInto = [](const QString& text) {
        return [text](CMirelPropSheet*) { QTest::keyClicks(QApplication::focusWidget(), text); };
    };
    const Case cases[] = {
        {"Multiple Files", 0, "Select Output Type", nullptr, CDlgSaving1::kSelectSaveType},
        {"EML file", 1, "Select Filter(s)",
         [](CMirelPropSheet* sheet) {
             qobject_cast<CDlgSaving2*>(sheet->page(1))->m_fromFilter->m_wndMode->setCurrentIndex(1);
         },
         CTextFilterPage::kAddItem},
        {"PST file ( MS Outlook )", 2, "Manage Recovered PST",
         [](CMirelPropSheet* sheet) { qobject_cast<CDlgSaving2_1*>(sheet->page(2))->m_wndPrefixCheck->click(); },
         QStringLiteral("Please provide prefix")},
        // The path field takes no typing: only Browse fills it.
        {"EML file", 3, "Select Destination Path", typeInto(QStringLiteral("/tmp")), CDlgSaving3::kProvidePath},
        {"Company IMAP Account", 4, "Login details", nullptr, QStringLiteral("Please provide Login Id")},
        {"MBOX file", 5, "Select Destination Path", nullptr, CDlgSavingInMBOX::kSelectClient},
    };
    for (const Case& c : cases) {
        ProfileScope scope;
        bool checked = false;
        WhenModalShown<CMirelPropSheet>([&](CMirelPropSheet* sheet) {
            auto* type = qobject_cast<CDlgSaving1*>(sheet->page(0));
            ASSERT_TRUE(type->SelectLabel(QString::fromLatin1(c.type))) << c.type;
            if (c.page >= 1)
                PressEnter(sheet); // to the filters
            if (c.page >= 2)
                PressEnter(sheet); // to the page the output type needs
            EXPECT_EQ(sheet->GetActiveIndex(), c.page) << c.type;
            EXPECT_EQ(sheet->windowTitle(), QString::fromLatin1(c.caption)) << c.type;
            if (c.prepare)
                c.prepare(sheet);
            PressEnter(sheet);
            EXPECT_TRUE(sheet->isVisible()) << c.type;
            EXPECT_EQ(sheet->GetActiveIndex(), c.page) << c.type;
            EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{c.message}) << c.type << " page " << c.page;
            checked = true;
            sheet->reject();
        });
        EXPECT_FALSE(CSaveWizard::Run(nullptr).has_value()) << c.type;
        EXPECT_TRUE(checked) << c.type;
    }
}
