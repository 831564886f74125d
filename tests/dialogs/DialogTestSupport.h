/*
 * Builds a temporary profile and makes it current, switches message boxes and the shell into test
 * mode and empties the recorded texts; destruction clears the current profile.
 */
#pragma once

#include "CMessageBox.h"
#include "CProfile.h"
#include "CShell.h"
#include "WhenModalShown.h"

#include <QTemporaryDir>

#include <memory>

// A throwaway profile made current for one test, and clean dialog hooks.
class ProfileScope
{
public:
    ProfileScope() : m_profile(std::make_unique<CProfile>(m_dir.filePath(QStringLiteral("profile.ini"))))
    {
        CProfile::SetCurrent(m_profile.get());
        CMessageBox::SetTestMode(true);
        CMessageBox::ClearShownTexts();
        CShell::SetTestMode(true);
    }
    ~ProfileScope() { CProfile::SetCurrent(nullptr); }

    CProfile& Profile() { return *m_profile; }

private:
    // m_dir is declared before m_profile, so the folder exists when the profile's path is taken,
    // and it outlives the profile.
    QTemporaryDir m_dir;
    std::unique_ptr<CProfile> m_profile;
};
