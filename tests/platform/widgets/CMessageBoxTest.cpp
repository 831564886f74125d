/*
 * In test mode, CMessageBox::Show records each text and returns the next queued answer, or the
 * default button's answer when nothing is queued. The recorded texts are shared static state, so
 * the test clears them first.
 */
#include "CMessageBox.h"

#include <gtest/gtest.h>

TEST(CMessageBox, InTestModeRecordsTextsAndGivesTheQueuedAnswers)
{
    ASSERT_TRUE(CMessageBox::IsTestMode());
    CMessageBox::ClearShownTexts();
    CMessageBox::SetNextAnswer(CMessageBox::Answer::No);
    EXPECT_EQ(CMessageBox::Show(nullptr, QStringLiteral("first?"), CMessageBox::Buttons::YesNo),
              CMessageBox::Answer::No);
    // Nothing queued: the default button.
    EXPECT_EQ(CMessageBox::Show(nullptr, QStringLiteral("second?"), CMessageBox::Buttons::YesNo),
              CMessageBox::Answer::Yes);
    EXPECT_EQ(CMessageBox::Show(nullptr, QStringLiteral("third")), CMessageBox::Answer::Ok);
    EXPECT_EQ(CMessageBox::ShownTexts(),
              (QStringList{QStringLiteral("first?"), QStringLiteral("second?"), QStringLiteral("third")}));
}
