/*
 * Drives the recovery-selection wizard's file page and information page through their widgets:
 * fields are filled, Next, Enter or Escape pressed, and the outcome read from the texts
 * CMessageBox recorded, the sheet's active index, the folders made on disk and the profile
 * histories. Each FileSelectionTest builds a fresh sheet holding both pages, under a ProfileScope
 * and over a WizardFiles folder whose path holds neither "OLM" nor "STM". Answers to the page's
 * file dialogs are queued with CShell::QueueDialogAnswer before the click that opens them. The
 * modal CFileSelectionWizard::Run is driven by WhenModalShown callbacks, which are registered
 * before Run is called.
 */
#include "CFileSelectionWizard.h"

#include "CDlgFirstPageSelection.h"
#include "CHistoryCombo.h"
#include "CLinkButton.h"
#include "CMirelPropSheet.h"
#include "CMirelSelectEDBFileDlg.h"
#include "COlmEngine.h"
#include "CProcessTempFolder.h"
#include "CSearchOlmFilesDlg.h"
#include "DialogTestSupport.h"
#include "OlmFixtureBuilder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// The text shown for an archive that is held elsewhere; the case table also expects it for the
// folder named x.olm.
const QString kInUse = QStringLiteral("Unable to open file , Please be sure that its not shared");

void WriteFile(const QString& path, const QByteArray& bytes = "x")
{
    // Parent folders are made first so that nested names such as "OLM/mail.txt" can be written;
    // the default single byte makes the file non-empty.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The wizard takes a path for an archive when "OLM" stands anywhere in it, and for a message
// store when "STM" does: a folder whose path holds neither, whatever the random names of the
// temporary folders above it.
std::unique_ptr<QTemporaryDir> FolderFreeOfExtensionTexts()
{
    const auto isFree = [](const QString& path) {
        // Upper-casing makes the test ignore case, so "olm", "Olm" and "OLM" all rule a path out.
        const QString upper = path.toUpper();
        return !upper.contains(QLatin1String("OLM")) && !upper.contains(QLatin1String("STM"));
    };
    // Only a temporary folder whose own path holds a text sends the folder elsewhere.
    const QString parent = isFree(QDir::tempPath()) ? QDir::tempPath() : QStringLiteral("/tmp");
    // Folders are made until one's path is free; one that could not be made is returned as it is.
    // Each rejected folder is removed as its QTemporaryDir is destroyed at the end of the
    // iteration.
    for (;;) {
        auto folder = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/wizard-XXXXXX"));
        if (!folder->isValid() || isFree(folder->path()))
            return folder;
    }
}

// A folder with a real archive, other files and folders the checks must tell apart.
class WizardFiles
{
public:
    WizardFiles() : m_dir(FolderFreeOfExtensionTexts())
    {
        // mail.olm is a real archive, mail.pst and notes.txt are one-byte files, OLM/mail.txt is a
        // file inside a folder named OLM, x.olm is a folder that only carries the archive
        // extension, and temp and logs are empty folders.
        OlmFixtureBuilder builder;
        EXPECT_TRUE(builder.WriteTo(Path("mail.olm")));
        WriteFile(Path("mail.pst"));
        WriteFile(Path("notes.txt"));
        WriteFile(Path("OLM/mail.txt"));
        QDir().mkpath(Path("x.olm"));
        QDir().mkpath(Path("temp"));
        QDir().mkpath(Path("logs"));
    }
    QString Path(const char* name) const { return m_dir->filePath(QString::fromUtf8(name)); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

class FileSelectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        page = new CMirelSelectEDBFileDlg;
        info = new CDlgFirstPageSelection;
        sheet.AddPage(page);
        sheet.AddPage(info);
        sheet.show();
        // Events are processed so that the shown sheet has set its pages up before a test reads
        // their state.
        QCoreApplication::processEvents();
    }

    void Fill(const QString& log, const QString& olm, const QString& stm, const QString& temp)
    {
        // An empty string clears the field, so each call sets all four fields afresh.
        page->m_cmbLogPath->setEditText(log);
        page->m_cmbOlmPath->setEditText(olm);
        page->m_cmbStmPath->setEditText(stm);
        page->m_cmbTempPath->setEditText(temp);
    }

    void Next()
    {
        sheet.button(QWizard::NextButton)->click();
        // Lets the work the click queued finish before the test reads the active index.
        QCoreApplication::processEvents();
    }

    QStringList Rows() const
    {
        QStringList rows;
        for (int row = 0; row < page->m_lstFiles->rowCount(); ++row)
            rows.append(page->m_lstFiles->item(row, 0)->text());
        return rows;
    }

    void AddFiles(const QStringList& paths)
    {
        // The paths go in as one answer joined by newlines; an empty list queues an empty answer.
        CShell::QueueDialogAnswer(paths.join(QLatin1Char('\n')));
        page->m_btnAddFiles->click();
    }

    // Declared first, so the profile is built before the sheet and destroyed after it.
    ProfileScope scope;
    WizardFiles files;
    CMirelPropSheet sheet{QStringLiteral("Recovery selection Wizard")};
    CMirelSelectEDBFileDlg* page = nullptr;
    CDlgFirstPageSelection* info = nullptr;
};

} // namespace

TEST_F(FileSelectionTest, StartsInSingleModeWithTheTemporaryFolder)
{
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Select Recovery Mode"));
    EXPECT_TRUE(page->m_btnSingle->isChecked());
    EXPECT_TRUE(page->m_cmbOlmPath->isEnabled());
    EXPECT_FALSE(page->m_lstFiles->isEnabled());
    EXPECT_EQ(page->m_cmbTempPath->currentText(), GetTempFolderPath());
    EXPECT_TRUE(page->m_cmbOlmPath->currentText().isEmpty());
    EXPECT_FALSE(page->m_btnSnapshot->isVisible());
    EXPECT_TRUE(sheet.button(QWizard::NextButton)->isVisible());
    EXPECT_FALSE(sheet.button(QWizard::BackButton)->isEnabled());
    EXPECT_FALSE(sheet.button(QWizard::FinishButton)->isVisible());
    // Multiple mode swaps which controls are enabled: the single path field is disabled and the
    // file list opens.
    page->m_btnMultiple->click();
    EXPECT_FALSE(page->m_cmbOlmPath->isEnabled());
    EXPECT_TRUE(page->m_lstFiles->isEnabled());
    EXPECT_TRUE(page->m_btnAddFiles->isEnabled());
}

TEST_F(FileSelectionTest, ChecksInOrderAndKeepsThePageWithoutMakingOrSavingAnything)
{
    struct Case
    {
        QString log, olm, stm, temp, message;
    };
    const QString temp = files.Path("temp");
    const QString olm = files.Path("mail.olm");
    // Each row fills all four fields and expects exactly one message, the first check that fails.
    // The first row has both a missing log folder and a missing archive, yet only the log message
    // shows; mail.pst exists but fails the extension check; notes.txt fails as an STM file, as a
    // temporary folder and as a log folder; the folder x.olm passes the extension check and is
    // then reported as in use.
    const Case cases[] = {
        {files.Path("none"),
         files.Path("none.olm"),
         {},
         {},
         QStringLiteral("Please provide a valid path for log files...")},
        {{}, {}, {}, temp, QStringLiteral("Please provide a valid path for OLM file...")},
        {{}, files.Path("none.olm"), {}, temp, QStringLiteral("Please provide a valid path for OLM file...")},
        {{}, olm, {}, {}, QStringLiteral("Please provide a valid path for temporary folder...")},
        {{}, olm, {}, files.Path("none"), QStringLiteral("Please provide a valid path for temporary folder...")},
        {{}, files.Path("mail.pst"), {}, temp, QStringLiteral("Please provide a valid OLM file path...")},
        {{}, olm, files.Path("notes.txt"), temp, QStringLiteral("Please provide a valid STM file path...")},
        {{}, olm, {}, files.Path("notes.txt"), QStringLiteral("Please provide a valid Temp path...")},
        {files.Path("notes.txt"), olm, {}, temp, QStringLiteral("Please provide a valid Log path...")},
        {{}, files.Path("x.olm"), {}, temp, kInUse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " " + c.olm.toStdString());
        CMessageBox::ClearShownTexts();
        Fill(c.log, c.olm, c.stm, c.temp);
        Next();
        EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{c.message});
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
    }
    // None of the failed attempts made the work folder or wrote the archive's history entry.
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("/TempBkp")));
    EXPECT_TRUE(
        scope.Profile().GetProfileString(QStringLiteral("Quenso Info 4"), QStringLiteral("Temp Path0")).isEmpty());
}

TEST_F(FileSelectionTest, AnArchiveHeldByAnEngineIsInUseUnlessTheFrameOpenedIt)
{
    QTemporaryDir work;
    COlmEngine engine(work.path() + QLatin1Char('/'));
    const QString olm = files.Path("mail.olm");
    // The engine keeps the archive open, so the page's check finds it in use.
    ASSERT_TRUE(engine.OpenArchive(olm));
    Fill({}, olm, {}, files.Path("temp"));
    Next();
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{kInUse});
    EXPECT_EQ(sheet.GetActiveIndex(), 0);

    CMessageBox::ClearShownTexts();
    // A lower-cased path still names the same archive here, so the page no longer reports it as in
    // use.
    page->SetOpenArchivePaths({}, olm.toLower());
    EXPECT_FALSE(page->IsFileInUse(olm));
    page->SetOpenArchivePaths({}, olm);
    Next();
    EXPECT_TRUE(CMessageBox::ShownTexts().isEmpty());
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
}

TEST_F(FileSelectionTest, PassingNextMakesNumberedWorkFoldersAndSavesTheHistories)
{
    const QString temp = files.Path("temp");
    const QString olm = files.Path("mail.olm");
    // Each pass to page 1 makes a new work folder: first TempBkp/, then the numbered ((0)) and
    // ((1)) beside it.
    const QString expected[] = {QStringLiteral("/TempBkp/"), QStringLiteral("/TempBkp/((0))/"),
                                QStringLiteral("/TempBkp/((1))/")};
    for (const QString& folder : expected) {
        Fill(files.Path("logs"), olm, {}, temp);
        Next();
        ASSERT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(page->m_strWorkFolder, temp + folder);
        EXPECT_TRUE(QFileInfo(temp + folder).isDir());
        sheet.button(QWizard::BackButton)->click();
        QCoreApplication::processEvents();
        ASSERT_EQ(sheet.GetActiveIndex(), 0);
    }
    // Once ((0)) is removed, the next pass takes it again: the lowest free number is used, not the
    // next after the highest.
    ASSERT_TRUE(QDir().rmdir(temp + QStringLiteral("/TempBkp/((0))")));
    Fill({}, olm, {}, temp);
    Next();
    EXPECT_EQ(page->m_strWorkFolder, temp + QStringLiteral("/TempBkp/((0))/"));
    EXPECT_TRUE(CMessageBox::ShownTexts().isEmpty());

    // Each field keeps its history under its own section and prefix.
    CProfile& profile = scope.Profile();
    EXPECT_EQ(profile.GetProfileString(QStringLiteral("Quenso Info 4"), QStringLiteral("Temp Path0")), olm);
    EXPECT_EQ(profile.GetProfileString(QStringLiteral("Quenso Info 1"), QStringLiteral("Edb File0")), temp);
    EXPECT_EQ(profile.GetProfileString(QStringLiteral("Quenso Info 3"), QStringLiteral("Stm File0")),
              files.Path("logs"));
    EXPECT_TRUE(profile.GetProfileString(QStringLiteral("Quenso Info 2"), QStringLiteral("Log File0")).isEmpty());
    // The histories come back in the lists, not in the fields.
    CMirelPropSheet second(QStringLiteral("again"));
    auto* again = new CMirelSelectEDBFileDlg;
    second.AddPage(again);
    second.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(again->m_cmbOlmPath->itemText(0), olm);
    EXPECT_TRUE(again->m_cmbOlmPath->currentText().isEmpty());
}

// The field starts with this process's private folder, which goes when the process ends: the
// history keeps no such folder, and drops those an earlier run kept.
TEST_F(FileSelectionTest, APrivateTemporaryFolderIsUsedButNeverKeptInTheHistory)
{
    // An earlier run's private folder is left in entry 0 and under the unnumbered key, with a
    // chosen folder in entry 1.
    const QString section = QStringLiteral("Quenso Info 1");
    const QString earlier = QStringLiteral("/tmp/") + CProcessTempFolder::NamePrefix() + QStringLiteral("Ab12Cd/");
    const QString chosen = files.Path("temp");
    CProfile& profile = scope.Profile();
    profile.WriteProfileString(section, QStringLiteral("Edb File0"), earlier);
    profile.WriteProfileString(section, QStringLiteral("Edb File1"), chosen);
    profile.WriteProfileString(section, QStringLiteral("Edb File"), earlier);
    CMirelPropSheet second(QStringLiteral("again"));
    auto* again = new CMirelSelectEDBFileDlg;
    second.AddPage(again);
    second.AddPage(new CDlgFirstPageSelection);
    second.show();
    QCoreApplication::processEvents();
    // The page drops the private folder when it loads the list, so the chosen folder is the only
    // item left.
    ASSERT_EQ(again->m_cmbTempPath->count(), 1);
    EXPECT_EQ(again->m_cmbTempPath->itemText(0), chosen);
    EXPECT_EQ(again->m_cmbTempPath->currentText(), GetTempFolderPath());

    again->m_cmbOlmPath->setEditText(files.Path("mail.olm"));
    second.button(QWizard::NextButton)->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(second.GetActiveIndex(), 1);
    // The expected path joins without a separator, so the private folder's path already ends in
    // one.
    EXPECT_EQ(again->m_strWorkFolder, GetTempFolderPath() + QStringLiteral("TempBkp/"));
    // After Next, the history is written again without the private folder: the chosen folder moves
    // to entry 0, and entry 1 and the unnumbered key are cleared.
    EXPECT_EQ(profile.GetProfileString(section, QStringLiteral("Edb File0")), chosen);
    EXPECT_TRUE(profile.GetProfileString(section, QStringLiteral("Edb File1")).isEmpty());
    EXPECT_TRUE(profile.GetProfileString(section, QStringLiteral("Edb File")).isEmpty());
}

TEST_F(FileSelectionTest, AWorkFolderThatCannotBeMadeKeepsThePage)
{
    const QString temp = files.Path("temp");
    // A file named TempBkp stands where the work folder must go, so it cannot be made.
    WriteFile(temp + QStringLiteral("/TempBkp"));
    Fill({}, files.Path("mail.olm"), {}, temp);
    Next();
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{QStringLiteral("Please provide a valid Temp path...")});
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(
        scope.Profile().GetProfileString(QStringLiteral("Quenso Info 4"), QStringLiteral("Temp Path0")).isEmpty());
}

TEST_F(FileSelectionTest, AFolderNamedOlmAnywhereSatisfiesTheExtensionCheck)
{
    // The match ignores case and position; an empty path passes for STM, so a blank STM field does
    // not fail the check.
    EXPECT_TRUE(CMirelSelectEDBFileDlg::PathContainsExtension(QStringLiteral("/DATA/mail.Olm"), QStringLiteral("OLM")));
    EXPECT_FALSE(
        CMirelSelectEDBFileDlg::PathContainsExtension(QStringLiteral("/data/mail.pst"), QStringLiteral("OLM")));
    EXPECT_TRUE(CMirelSelectEDBFileDlg::PathContainsExtension(QString(), QStringLiteral("STM")));
    // The archive field names a text file, but the folder "OLM" in its path satisfies the
    // extension check, and the page moves on with no message.
    Fill({}, files.Path("OLM/mail.txt"), {}, files.Path("temp"));
    Next();
    EXPECT_TRUE(CMessageBox::ShownTexts().isEmpty());
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
}

TEST_F(FileSelectionTest, BrowseFillsTheCompanionFields)
{
    // With b.STM and a.stm both beside the archive, the test expects a.stm in the STM field.
    WriteFile(files.Path("b.STM"));
    WriteFile(files.Path("a.stm"));
    CShell::QueueDialogAnswer(files.Path("mail.olm"));
    page->m_btnBrowse->click();
    EXPECT_EQ(page->m_cmbOlmPath->currentText(), files.Path("mail.olm"));
    // The log field takes the folder that holds the chosen archive.
    EXPECT_EQ(page->m_cmbLogPath->currentText(), QFileInfo(files.Path("mail.olm")).path());
    EXPECT_EQ(page->m_cmbStmPath->currentText(), files.Path("a.stm"));
    Next();
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    // A cancelled dialog changes nothing.
    sheet.button(QWizard::BackButton)->click();
    // An empty answer stands for a cancelled file dialog.
    CShell::QueueDialogAnswer(QString());
    page->m_btnBrowse->click();
    EXPECT_EQ(page->m_cmbOlmPath->currentText(), files.Path("mail.olm"));
}

TEST_F(FileSelectionTest, AddFilesRebuildsTheListInReverseAndDropsOtherFiles)
{
    page->m_btnMultiple->click();
    const QString a = files.Path("a.olm");
    const QString b = files.Path("b.olm");
    // Each add rebuilds the whole list reversed. Old [] plus new [a] gives [a]; then [a] plus [b]
    // gives [b, a]; an empty add turns [b, a] back into [a, b].
    AddFiles({a});
    AddFiles({b});
    EXPECT_EQ(Rows(), (QStringList{b, a}));
    AddFiles({});
    EXPECT_EQ(Rows(), (QStringList{a, b}));
    // [a, b] plus the new c.OLM gives [a, b, c.OLM], reversed to [c.OLM, b, a]. notes.txt is
    // dropped with no message, b is named as already listed, and the upper-case extension is
    // accepted.
    AddFiles({files.Path("c.OLM"), files.Path("notes.txt"), b});
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{b + QStringLiteral(" already exist in the list")});
    EXPECT_EQ(Rows(), (QStringList{files.Path("c.OLM"), b, a}));
    // Doubled separators collapse, so the same file is not listed twice.
    CMessageBox::ClearShownTexts();
    QString doubled = a;
    // The path with "//" before the file name is taken as the same file as a.
    doubled.replace(QStringLiteral("/a.olm"), QStringLiteral("//a.olm"));
    AddFiles({doubled});
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{a + QStringLiteral(" already exist in the list")});
    EXPECT_EQ(Rows().size(), 3);

    page->m_lstFiles->selectAll();
    page->m_btnRemoveFiles->click();
    EXPECT_TRUE(Rows().isEmpty());
    // Removing from an empty list leaves it empty and shows no message.
    page->m_btnRemoveFiles->click();
    EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(FileSelectionTest, NetworkPathsAreWarnedOfOnce)
{
    page->m_btnMultiple->click();
    // Two paths that start with "//" add one warning between them, not one each.
    AddFiles({QStringLiteral("//nas/share/one.olm"), QStringLiteral("//nas/share/two.olm")});
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("//nas/share/two.olm"), QStringLiteral("//nas/share/one.olm")}));
    EXPECT_EQ(CMessageBox::ShownTexts(),
              QStringList{QStringLiteral("You are selecting the file from network. \r\nIt's advisable to copy the file "
                                         "to local computer for better saving results ")});
    CMessageBox::ClearShownTexts();
    page->m_lstFiles->selectAll();
    page->m_btnRemoveFiles->click();
    // Once the network paths are removed, a local path adds no warning.
    AddFiles({files.Path("local.olm")});
    EXPECT_TRUE(CMessageBox::ShownTexts().isEmpty());
}

TEST_F(FileSelectionTest, MultipleModeChecksTheListAndTheTemporaryFolderOnly)
{
    page->m_btnMultiple->click();
    // In multiple mode the single archive field is not checked, so a missing path there does not
    // stop the page; the empty list is reported first.
    page->m_cmbOlmPath->setEditText(files.Path("none"));
    Next();
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{QStringLiteral("Please add file to convert.")});
    AddFiles({files.Path("one.olm"), files.Path("two.olm")});
    CMessageBox::ClearShownTexts();
    page->m_cmbTempPath->setEditText(files.Path("notes.txt"));
    Next();
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{QStringLiteral("Please provide a valid Temp path...")});
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    page->m_cmbTempPath->setEditText(files.Path("temp"));
    Next();
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    // The list comes back in the order shown, and the work folder is the temporary folder itself,
    // with no TempBkp made inside it.
    EXPECT_EQ(page->m_fileList, (QStringList{files.Path("two.olm"), files.Path("one.olm")}));
    EXPECT_EQ(page->m_strWorkFolder, files.Path("temp"));
    EXPECT_FALSE(QFileInfo::exists(files.Path("temp") + QStringLiteral("/TempBkp")));
}

// The help link leads the row of step buttons: no button covers it, on either page, at the
// wizard's size and at the smallest size it can be given.
TEST_F(FileSelectionTest, TheHelpLinkKeepsClearOfTheStepButtons)
{
    const auto checkClear = [this] {
        // The link's rectangle is taken in the sheet's coordinates, so it can be compared with
        // each button's rectangle.
        const QRect link(sheet.m_wndHelpLink->mapTo(&sheet, QPoint(0, 0)), sheet.m_wndHelpLink->size());
        EXPECT_TRUE(sheet.m_wndHelpLink->isVisible());
        // A width below the size hint would mean the text is cut off.
        EXPECT_GE(link.width(), sheet.m_wndHelpLink->sizeHint().width()) << "the whole text shows";
        for (const QWizard::WizardButton which :
             {QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton, QWizard::CancelButton}) {
            QAbstractButton* button = sheet.button(which);
            if (button->isVisible()) {
                EXPECT_FALSE(link.intersects(QRect(button->mapTo(&sheet, QPoint(0, 0)), button->size())))
                    << "button " << which << " at width " << sheet.width();
            }
        }
    };
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        if (page == 1) {
            Fill({}, files.Path("mail.olm"), {}, files.Path("temp"));
            Next();
            ASSERT_EQ(sheet.GetActiveIndex(), 1);
        }
        QCoreApplication::processEvents();
        checkClear();
        // Qt clamps the resize to the sheet's minimum size, so this gives the smallest size the
        // sheet can take.
        sheet.resize(1, 1);
        QCoreApplication::processEvents();
        checkClear();
    }
}

// Enter is the shown step button with its checks, on both pages; Escape does nothing on the first.
TEST_F(FileSelectionTest, EscapeDoesNothingOnTheFilePageAndEnterPressesTheStepButton)
{
    // Return in the empty field runs Next's checks, so the empty archive path is reported.
    QTest::keyClick(page->m_cmbOlmPath->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{QStringLiteral("Please provide a valid path for OLM file...")});
    EXPECT_EQ(sheet.GetActiveIndex(), 0);

    Fill({}, files.Path("mail.olm"), {}, files.Path("temp"));
    // With the fields valid, Escape neither closes the sheet nor moves it on.
    QTest::keyClick(page->m_cmbOlmPath->lineEdit(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.GetActiveIndex(), 0);

    // Enter clicks Next as a press that the eye can see: the step comes with the release.
    QTest::keyClick(page->m_cmbOlmPath->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.GetActiveIndex(), 1);

    QSignalSpy finished(&sheet, &QDialog::finished);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    ASSERT_EQ(focused->window(), &sheet);
    // On page 1 the step button is Finish, so Return accepts the sheet, and it finishes exactly
    // once.
    QTest::keyClick(focused, Qt::Key_Return);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
}

TEST_F(FileSelectionTest, InformationPageShowsTheDescriptionAndQuickScan)
{
    Fill({}, files.Path("mail.olm"), {}, files.Path("temp"));
    Next();
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Information"));
    EXPECT_TRUE(info->m_wndText->text().startsWith(QStringLiteral("Dravik OLM Viewer is a simple utility")));
    EXPECT_TRUE(
        info->m_wndText->text().contains(QStringLiteral("\u2022\tPermits printing and copying of HTML emails")));
    EXPECT_TRUE(sheet.button(QWizard::BackButton)->isEnabled());
    EXPECT_TRUE(sheet.button(QWizard::FinishButton)->isVisible());
    EXPECT_FALSE(sheet.button(QWizard::NextButton)->isVisible());
    // Advance scan gives scan mode 1 and quick scan gives 0.
    info->m_btnAdvanceScan->setChecked(true);
    EXPECT_TRUE(info->OnWizardFinish());
    EXPECT_EQ(info->m_nScanMode, 1);
    info->m_btnQuickScan->setChecked(true);
    EXPECT_TRUE(info->OnWizardFinish());
    EXPECT_EQ(info->m_nScanMode, 0);
}

TEST(FileSelectionWizard, ChoosingAnArchiveAndFinishingGivesAnArchiveThatOpens)
{
    ProfileScope scope;
    WizardFiles files;
    const QString olm = files.Path("mail.olm");
    // The callback drives the modal sheet once Run shows it; only the archive field is set, so the
    // temporary field keeps the private folder it starts with.
    WhenModalShown<CMirelPropSheet>([&](CMirelPropSheet* sheet) {
        auto* page = qobject_cast<CMirelSelectEDBFileDlg*>(sheet->page(0));
        page->m_cmbOlmPath->setEditText(olm);
        sheet->button(QWizard::NextButton)->click();
        QCoreApplication::processEvents();
        sheet->button(QWizard::FinishButton)->click();
    });
    const std::optional<CChosenArchives> chosen = CFileSelectionWizard::Run(nullptr);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_FALSE(chosen->bMultiple);
    EXPECT_EQ(chosen->strOlmPath, olm);
    EXPECT_EQ(chosen->nScanMode, 0);
    // The work folder therefore sits under TempBkp/ in the private folder, and the engine can open
    // the archive there.
    EXPECT_TRUE(chosen->strWorkFolder.startsWith(GetTempFolderPath() + QStringLiteral("TempBkp/")));
    EXPECT_TRUE(QFileInfo(chosen->strWorkFolder).isDir());

    COlmEngine engine(chosen->strWorkFolder);
    EXPECT_TRUE(engine.OpenArchive(chosen->strOlmPath));
}

TEST(FileSelectionWizard, CancellingGivesNothing)
{
    ProfileScope scope;
    // Cancel makes Run return no value.
    WhenModalShown<CMirelPropSheet>([](CMirelPropSheet* sheet) { sheet->button(QWizard::CancelButton)->click(); });
    EXPECT_FALSE(CFileSelectionWizard::Run(nullptr).has_value());
}

TEST(FileSelectionWizard, SeveralArchivesComeBackWithTheTemporaryFolder)
{
    ProfileScope scope;
    WizardFiles files;
    WhenModalShown<CMirelPropSheet>([&](CMirelPropSheet* sheet) {
        auto* page = qobject_cast<CMirelSelectEDBFileDlg*>(sheet->page(0));
        page->m_btnMultiple->click();
        // x.olm is a folder, yet multiple mode lists it; the list comes back reversed, with x.olm
        // first.
        CShell::QueueDialogAnswer(files.Path("mail.olm") + QLatin1Char('\n') + files.Path("x.olm"));
        page->m_btnAddFiles->click();
        sheet->button(QWizard::NextButton)->click();
        QCoreApplication::processEvents();
        sheet->button(QWizard::FinishButton)->click();
    });
    const std::optional<CChosenArchives> chosen = CFileSelectionWizard::Run(nullptr);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_TRUE(chosen->bMultiple);
    EXPECT_EQ(chosen->fileList, (QStringList{files.Path("x.olm"), files.Path("mail.olm")}));
    EXPECT_EQ(chosen->strTempFolder, GetTempFolderPath());
}

TEST(FileSelectionWizard, SearchFindsTheArchiveThatIsThenChosen)
{
    ProfileScope scope;
    WizardFiles files;
    WhenModalShown<CMirelPropSheet>([&](CMirelPropSheet* sheet) {
        auto* page = qobject_cast<CMirelSelectEDBFileDlg*>(sheet->page(0));
        // The search dialog's callback is registered before the click that opens it. If the
        // archive is not found, it rejects the dialog so that its modal loop ends and the outer
        // sheet can go on.
        WhenModalShown<CSearchOlmFilesDlg>([&](CSearchOlmFilesDlg* search) {
            search->m_edtFolder->setText(QFileInfo(files.Path("mail.olm")).path());
            search->m_btnSearch->click();
            QTreeWidgetItem* hit =
                search->m_lstFiles->findItems(QStringLiteral("mail.olm"), Qt::MatchEndsWith).value(0);
            if (hit == nullptr) {
                ADD_FAILURE() << "the archive was not found";
                search->reject();
                return;
            }
            hit->setSelected(true);
            search->m_btnOK->click();
        });
        page->m_btnSearch->click();
        sheet->button(QWizard::NextButton)->click();
        QCoreApplication::processEvents();
        sheet->button(QWizard::FinishButton)->click();
    });
    const std::optional<CChosenArchives> chosen = CFileSelectionWizard::Run(nullptr);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->strOlmPath, files.Path("mail.olm"));
    // Choosing through the search also fills the log field with the archive's folder, as Browse
    // does.
    EXPECT_EQ(chosen->strLogPath, QFileInfo(files.Path("mail.olm")).path());
}
