/*
 * A gtest fixture that opens a shown main frame over a private temporary folder and profile, plus
 * two small helper classes. SetUp makes the profile current, creates the frame, installs a chooser
 * that answers with whatever the test stored, and then shows, sizes and pumps the frame. Archives
 * are written into the same folder, either by the fixture builder or from raw zip items. OpenOne
 * hands a selection straight to the frame, bypassing Select File. The tree helpers walk the folder
 * tree by item text, where 0 stands for "no item".
 */
#pragma once

#include "CArchiveChooser.h"
#include "CArchiveOperations.h"
#include "CContactCardGrid.h"
#include "CFolderTreeCtrl.h"
#include "CItemGridModel.h"
#include "CItemReportCtrl.h"
#include "CMainFrame.h"
#include "CMessageBox.h"
#include "CProfile.h"
#include "CQuensoFolderView.h"
#include "CQuensoListView.h"
#include "CWindowMessageEvent.h"
#include "OlmFixtureBuilder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

// Answers Select File with whatever the test put in it.
class AnsweringChooser : public CArchiveChooser
{
public:
    // Each call is counted so a test can check whether Select File was asked at all; the stored
    // answer is returned as it is, and it is empty unless the test set it.
    std::optional<CArchiveSelection> Choose(QWidget*, const QString&, const QString&) override
    {
        ++m_nCalls;
        return m_answer;
    }
    std::optional<CArchiveSelection> m_answer;
    int m_nCalls = 0;
};

// Records the window messages that reach an object.
class MessageLog : public QObject
{
public:
    // Only window-message events are kept, as (message, wParam) pairs in arrival order. Returning
    // false passes every event on, so watching an object never changes what it receives.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == CWindowMessageEvent::EventType()) {
            const auto* message = static_cast<CWindowMessageEvent*>(event);
            m_messages.append({message->Message(), message->WParam()});
        }
        return false;
    }
    // Matches on the message alone and ignores wParam; for a log of (5,0), (5,1), (7,0), Count(5)
    // gives 2.
    int Count(unsigned message) const
    {
        int count = 0;
        for (const auto& entry : m_messages)
            count += entry.first == message ? 1 : 0;
        return count;
    }
    QList<QPair<unsigned, quintptr>> m_messages;
};

// A shown main window with archives written by the fixture builder into a private folder.
class ArchiveBrowseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The profile file lives in the temporary folder, so each test starts from an empty
        // profile. It is made current before the frame is constructed on the next line.
        m_profile = std::make_unique<CProfile>(m_dir.filePath(QStringLiteral("profile.ini")));
        CProfile::SetCurrent(m_profile.get());
        frame = std::make_unique<CMainFrame>();
        // An assertion that fails in SetUp ends the test before its body runs.
        ASSERT_EQ(frame->OnCreate(), 0);
        // Rows appear one by one, so a test can act in the middle of a listing.
        frame->ListView()->Grid()->SetBatchRows(1);
        // The frame takes ownership of the chooser; the raw pointer the fixture keeps stays valid
        // until TearDown resets the frame.
        auto chooser = std::make_unique<AnsweringChooser>();
        m_chooser = chooser.get();
        frame->SetArchiveChooser(std::move(chooser));
        frame->show();
        frame->resize(1200, 800);
        // Pending show and resize events are handled first, and only then are the shown texts
        // cleared, so boxes raised during start-up never count toward a test's expectations.
        QCoreApplication::processEvents();
        CMessageBox::ClearShownTexts();
    }
    void TearDown() override
    {
        // The frame is destroyed while its profile is still current; only afterwards is the
        // current profile cleared.
        frame.reset();
        CProfile::SetCurrent(nullptr);
        CMessageBox::ClearShownTexts();
    }

    QString WriteArchive(const QString& name, OlmFixtureOptions options = {})
    {
        const QString path = m_dir.filePath(name);
        OlmFixtureBuilder builder(options);
        // A failed write is only reported; the path is returned anyway, so the test goes on and
        // fails later.
        EXPECT_TRUE(builder.WriteTo(path));
        return path;
    }
    QString WriteArchive(const QString& name, const QList<OlmZipItem>& items)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The zip is built from the test's own items with default zip options; the QFile is closed
        // when it goes out of scope on return.
        file.write(OlmZipWriter::Build(OlmZipOptions{}, items));
        return path;
    }
    QString WorkBase() const { return m_dir.filePath(QStringLiteral("work")); }

    // Opens one archive as Select File does.
    void OpenOne(const QString& path)
    {
        QDir().mkpath(WorkBase());
        CArchiveSelection selection;
        selection.m_strOlmPath = path;
        selection.m_strWorkFolder = CArchiveOperations::MakeBackupWorkFolder(WorkBase());
        frame->OpenChosenArchives(selection);
    }

    CFolderTreeCtrl* Tree() const { return frame->FolderView()->Tree(); }
    CArchiveOperations& Ops() const { return frame->Operations(); }

    QStringList RootTexts() const
    {
        QStringList texts;
        // Roots are the children of item 0, in tree order. RootOf compares these same texts with
        // an archive path.
        for (TreeItem root = Tree()->FirstChild(0); root != 0; root = Tree()->NextSibling(root))
            texts << Tree()->ItemText(root);
        return texts;
    }
    TreeItem RootOf(const QString& path) const
    {
        for (TreeItem root = Tree()->FirstChild(0); root != 0; root = Tree()->NextSibling(root)) {
            if (Tree()->ItemText(root) == path)
                return root;
        }
        return 0;
    }
    // The node below the root by its labels, joined with "/".
    TreeItem Folder(TreeItem root, const QString& labels) const
    {
        TreeItem item = root;
        for (const QString& label : labels.split(QLatin1Char('/'))) {
            TreeItem child = Tree()->FirstChild(item);
            while (child != 0 && Tree()->ItemText(child) != label)
                child = Tree()->NextSibling(child);
            if (child == 0)
                return 0;
            item = child;
        }
        return item;
    }

    // Declared first, so it is destroyed last, after the frame and the profile that use files
    // inside it.
    QTemporaryDir m_dir;
    std::unique_ptr<CProfile> m_profile;
    std::unique_ptr<CMainFrame> frame;
    AnsweringChooser* m_chooser = nullptr;
};
