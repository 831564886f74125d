/*
 * Checks that the settings dialog writes its five check boxes to the current profile only on OK.
 * It also checks that the advance dialog's box opens cleared each time, and that every box fits
 * inside its dialog. The fixture makes a fresh profile current for each test and restores the
 * previous one afterwards. Run queues the actions on a zero-delay timer, so they run inside exec's
 * modal loop, and the pressed button ends that loop.
 */
#include "CSettingsDlg.h"
#include "CAdvanceSettingsDlg.h"
#include "CProfile.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class SettingsDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets its own profile file in its own temporary folder, so no values carry over
        // between tests.
        m_profile = std::make_unique<CProfile>(m_dir.filePath(QStringLiteral("profile.ini")));
        m_previous = CProfile::Current();
        CProfile::SetCurrent(m_profile.get());
    }
    void TearDown() override { CProfile::SetCurrent(m_previous); }

    // Runs the dialog modally; while it runs, `act` sets its boxes and presses a button.
    template <typename Dialog, typename Act>
    int Run(Dialog& dialog, Act act)
    {
        // The timer is queued before exec, so it fires once the modal loop is running. `act` is
        // captured by copy, while the dialog is captured by reference and lives through exec.
        QTimer::singleShot(0, &dialog, [&dialog, act] { act(dialog); });
        return dialog.exec();
    }

    static void Press(QDialog& dialog, const char* button)
    {
        dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }

    QList<int> Stored() const
    {
        QList<int> values;
        // -1 is the value returned for a key that was never written, which is why the cancelled
        // run expects five -1s.
        for (int i = 0; i < CSettingsDlg::kSettingCount; ++i)
            values.append(m_profile->GetProfileInt(CSettingsDlg::SectionName(i), CSettingsDlg::KeyName(i), -1));
        return values;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CProfile> m_profile;
    CProfile* m_previous = nullptr;
};

TEST_F(SettingsDialogs, OkWritesAllFiveSettingsAndCancelWritesNothing)
{
    CSettingsDlg cancelled;
    // m_bCheck presets the boxes; Cancel must discard them even though all five are set.
    cancelled.m_bCheck = {1, 1, 1, 1, 1};
    EXPECT_EQ(Run(cancelled, [](CSettingsDlg& d) { Press(d, "cancel"); }), QDialog::Rejected);
    EXPECT_EQ(Stored(), (QList<int>{-1, -1, -1, -1, -1}));

    CSettingsDlg dialog;
    dialog.m_bCheck = {1, 0, 0, 1, 0};
    const int result = Run(dialog, [](CSettingsDlg& d) {
        EXPECT_TRUE(d.CheckBox(0)->isChecked()) << "boxes start from the preset values";
        d.CheckBox(0)->setChecked(false);
        d.CheckBox(1)->setChecked(true);
        d.CheckBox(3)->setChecked(false);
        d.CheckBox(4)->setChecked(true);
        Press(d, "ok");
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // Presets 1,0,0,1 and 0, with boxes 0, 1, 3 and 4 toggled, give 0,1,0,0,1. Box 4 is also read
    // back under its literal section and key.
    EXPECT_EQ(Stored(), (QList<int>{0, 1, 0, 0, 1}));
    EXPECT_EQ(m_profile->GetProfileInt(QStringLiteral("CQuensoAdvanceSettingDlg5"), QStringLiteral("Check5"), 0), 1);
}

TEST_F(SettingsDialogs, TheAdvanceBoxStartsClearedEveryTime)
{
    CAdvanceSettingsDlg dialog;
    Run(dialog, [](CAdvanceSettingsDlg& d) {
        d.CheckBox()->setChecked(true);
        Press(d, "ok");
    });
    // The box checked on the first run shows as cleared on the second run, and OK then stores 0.
    EXPECT_EQ(dialog.m_bAdvanceScan, 1);
    Run(dialog, [](CAdvanceSettingsDlg& d) {
        EXPECT_FALSE(d.CheckBox()->isChecked());
        Press(d, "ok");
    });
    EXPECT_EQ(dialog.m_bAdvanceScan, 0);
}

} // namespace

// Each box shows its whole text inside the dialog, whatever the font's width.
TEST(SettingsDialogLayout, EveryBoxShowsItsWholeText)
{
    CSettingsDlg dialog;
    const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
    const QGroupBox* group = dialog.findChild<QGroupBox*>();
    ASSERT_EQ(boxes.size(), CSettingsDlg::kSettingCount);
    ASSERT_NE(group, nullptr);
    int inGroup = 0;
    for (const QCheckBox* box : boxes) {
        EXPECT_GE(box->width(), box->sizeHint().width()) << qPrintable(box->text());
        EXPECT_TRUE(dialog.rect().contains(box->geometry())) << qPrintable(box->text());
        // A box counts as inside the group when its top-left corner lies in the group's rectangle.
        // Exactly one box should, and that box must lie wholly inside.
        if (group->geometry().contains(box->geometry().topLeft())) {
            ++inGroup;
            EXPECT_TRUE(group->geometry().contains(box->geometry())) << qPrintable(box->text());
        }
    }
    EXPECT_EQ(inGroup, 1);
}
