/*
 * Checks the wizard-based archive chooser end to end: the frame from ArchiveBrowseTest gets a
 * CWizardArchiveChooser, a posted WM_OPEN_SELECT_FILE shows the real file wizard, and
 * WhenModalShown answers it with one or several paths before the frame's folder tree is inspected.
 * A separate test calls ToSelection directly to check that the fields of a CChosenArchives reach
 * the CArchiveSelection.
 */
#include "ArchiveBrowseFixture.h"

#include "CChosenArchives.h"
#include "CHistoryCombo.h"
#include "CMirelPropSheet.h"
#include "CMirelSelectEDBFileDlg.h"
#include "CQuensoFolderView.h"
#include "CShell.h"
#include "CWizardArchiveChooser.h"
#include "TempFolder.h"
#include "WhenModalShown.h"
#include "WindowMessages.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// Select File through the real wizard, answered by the test once it shows.
class WizardSelectFileTest : public ArchiveBrowseTest
{
protected:
    // Replaces the fixture's chooser so Select File runs the real wizard.
    void SetUp() override
    {
        ArchiveBrowseTest::SetUp();
        frame->SetArchiveChooser(std::make_unique<CWizardArchiveChooser>());
    }

    // Names one archive, or several when more are given, and finishes the wizard.
    static void AnswerWizard(const QStringList& archives)
    {
        // Registered before the wizard shows. One path is typed into the archive combo; several go
        // through Multiple mode, where Add Files takes the queued shell answer, the paths joined
        // by newlines, as the file dialog's choice.
        WhenModalShown<CMirelPropSheet>([archives](CMirelPropSheet* sheet) {
            auto* page = qobject_cast<CMirelSelectEDBFileDlg*>(sheet->page(0));
            if (archives.size() == 1) {
                page->m_cmbOlmPath->setEditText(archives.constFirst());
            } else {
                page->m_btnMultiple->click();
                CShell::QueueDialogAnswer(archives.join(QLatin1Char('\n')));
                page->m_btnAddFiles->click();
            }
            // Events from Next are handled before Finish is clicked.
            sheet->button(QWizard::NextButton)->click();
            QCoreApplication::processEvents();
            sheet->button(QWizard::FinishButton)->click();
        });
    }

    void SelectFile()
    {
        // Posted, as at start-up; the first processEvents delivers it and runs the wizard modally,
        // the second handles what that run posted.
        PostWindowMessage(frame.get(), WM_OPEN_SELECT_FILE);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(WizardSelectFileTest, TheArchiveChosenInTheWizardOpensInTheFrame)
{
    const QString path = WriteArchive(QStringLiteral("chosen.olm"));
    AnswerWizard({path});
    SelectFile();
    EXPECT_TRUE(CMessageBox::ShownTexts().isEmpty()) << CMessageBox::ShownTexts().join(QLatin1Char('|')).toStdString();
    // The chosen archive is the only root.
    ASSERT_EQ(RootTexts(), QStringList{path});
    const TreeItem root = RootOf(path);
    ASSERT_NE(Tree()->FirstChild(root), 0u);
    // A first child other than kToParse shows that a single archive is parsed at once, not left to
    // parse.
    EXPECT_NE(Tree()->ItemText(Tree()->FirstChild(root)), CQuensoFolderView::kToParse);

    // The open archive passes the wizard's in-use test; the second open of it fails as any
    // second open of a held archive does.
    AnswerWizard({path});
    SelectFile();
    // The second pass shows no in-use message and adds no second root.
    EXPECT_FALSE(
        CMessageBox::ShownTexts().contains(QStringLiteral("Unable to open file , Please be sure that its not shared")));
    EXPECT_EQ(RootTexts(), QStringList{path});
}

TEST_F(WizardSelectFileTest, SeveralArchivesBecomeRootsToParse)
{
    const QString first = WriteArchive(QStringLiteral("b.olm"));
    const QString second = WriteArchive(QStringLiteral("a.olm"));
    AnswerWizard({first, second});
    SelectFile();
    // Roots come a.olm then b.olm, the reverse of the order the archives were given in.
    EXPECT_EQ(RootTexts(), (QStringList{second, first}));
    // Several archives are not parsed on open: each root's first child is the kToParse
    // placeholder.
    for (const QString& path : {first, second})
        EXPECT_EQ(Tree()->ItemText(Tree()->FirstChild(RootOf(path))), CQuensoFolderView::kToParse);
}

TEST(CWizardArchiveChooser, HandsOverEverythingTheWizardChose)
{
    CChosenArchives one;
    one.strOlmPath = QStringLiteral("/m/a.olm");
    one.strWorkFolder = QStringLiteral("/t/TempBkp/");
    one.nScanMode = 2;
    one.strLogPath = QStringLiteral("/m");
    one.strStmPath = QStringLiteral("/m/a.stm");
    // Single mode copies each field unchanged.
    const CArchiveSelection single = CWizardArchiveChooser::ToSelection(one);
    EXPECT_FALSE(single.m_bMultiple);
    EXPECT_EQ(single.m_strOlmPath, one.strOlmPath);
    EXPECT_EQ(single.m_strWorkFolder, one.strWorkFolder);
    EXPECT_EQ(single.m_nScanMode, 2);
    EXPECT_EQ(single.m_strLogPath, one.strLogPath);
    EXPECT_EQ(single.m_strStmPath, one.strStmPath);

    CChosenArchives several;
    several.bMultiple = true;
    several.fileList = {QStringLiteral("/m/x.olm"), QStringLiteral("/m/y.olm")};
    several.strTempFolder = QStringLiteral("/t/");
    // In multiple mode each path in fileList becomes one archive with strTempFolder as its work
    // base; the entry at index 1 carries the second path.
    const CArchiveSelection list = CWizardArchiveChooser::ToSelection(several);
    ASSERT_TRUE(list.m_bMultiple);
    ASSERT_EQ(list.m_archives.size(), 2);
    EXPECT_EQ(list.m_archives[1].m_strArchivePath, QStringLiteral("/m/y.olm"));
    EXPECT_EQ(list.m_archives[1].m_strWorkBase, QStringLiteral("/t/"));
}
