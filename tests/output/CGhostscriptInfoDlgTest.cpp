/*
 * Tests the Ghostscript notice dialog and the sending of PDF user messages to the message box. The
 * first test reads the dialog's title, label texts and link, then ends its modal loop from a
 * queued click. The second installs the PDF message handler, shows one message and compares what
 * the message box recorded. main builds the test environment before QApplication and enters the
 * test modes after it.
 */
#include "CGhostscriptInfoDlg.h"
#include "CLinkButton.h"
#include "CMessageBox.h"
#include "PdfMessageBoxes.h"
#include "TestEnvironment.h"
#include "UserMessage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

TEST(GhostscriptInfoDlgTest, ShowsTheNoticeWithItsLinkAndEndsWithTheButtonPressed)
{
    CGhostscriptInfoDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Information"));
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Ghostscript needs to be installed to convert PST file(s) to PDF. "
                                              "Download the Ghostscript from the following url :")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Start the conversion again after installing Ghostscript.")));
    EXPECT_EQ(dialog.Link()->Url(), QString::fromLatin1(CGhostscriptInfoDlg::kDownloadUrl));

    // The click is queued with a zero delay, so it runs inside exec's own event loop and ends the
    // dialog that exec is showing.
    QTimer::singleShot(0, &dialog, [&dialog] {
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            // Every button whose text contains Cancel is clicked, so exec must return Rejected.
            if (button->text().contains(QStringLiteral("Cancel")))
                button->click();
        }
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST(GhostscriptInfoDlgTest, PdfMessagesGoToTheMessageBox)
{
    // Clears the record of shown texts so that only this test's message is compared.
    CMessageBox::ClearShownTexts();
    InstallPdfMessageBoxes(nullptr);
    ShowUserMessage(QStringLiteral("Cannot write arguments."), UserMessageIcon::Error);
    // The empty handler is set back before the check so the installed handler does not stay in
    // place after the test.
    SetUserMessageHandler({});
    EXPECT_EQ(CMessageBox::ShownTexts(), QStringList{QStringLiteral("Cannot write arguments.")});
}

int main(int argc, char** argv)
{
    TestEnvironment environment;
    QApplication app(argc, argv);
    environment.EnterTestModes();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
