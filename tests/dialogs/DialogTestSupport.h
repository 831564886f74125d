#pragma once

#include "CMessageBox.h"
#include "CProfile.h"
#include "CShell.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Runs the action once a modal window of that type is shown: the way a test answers a
// window that blocks in exec().
template <typename T>
void WhenModalShown(std::function<void(T*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (window == nullptr || !window->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QCoreApplication::processEvents();
        action(window);
    });
    timer->start();
}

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
    QTemporaryDir m_dir;
    std::unique_ptr<CProfile> m_profile;
};
