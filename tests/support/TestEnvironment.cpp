#include "TestEnvironment.h"

#include "CMessageBox.h"
#include "CShell.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

TestEnvironment::TestEnvironment()
{
    const QString runtime = MakePrivateFolder(m_root.filePath(QStringLiteral("runtime")));
    QDir().mkpath(m_root.filePath(QStringLiteral("tmp")));
    QDir().mkpath(m_root.filePath(QStringLiteral("config")));
    qputenv("TMPDIR", m_root.filePath(QStringLiteral("tmp")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_root.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The preview's browser engine refuses to start as root with its sandbox (test machines run
    // as root); it has no graphics to speed up here.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
}

void TestEnvironment::EnterTestModes()
{
    CMessageBox::SetTestMode(true);
    CShell::SetTestMode(true);
}

QString TestEnvironment::MakePrivateFolder(const QString& path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}
