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
    for (const char* folder : {"config", "data", "cache"})
        QDir().mkpath(m_root.filePath(QLatin1String(folder)));
    qputenv("TMPDIR", m_root.filePath(QStringLiteral("tmp")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_root.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_root.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", m_root.filePath(QStringLiteral("cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The preview's browser engine refuses to start as root with its sandbox (test machines run
    // as root). Without an X server it has no graphics to speed up; on one it runs as the
    // program runs it unless the test says otherwise.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS") && qgetenv("QT_QPA_PLATFORM") == "offscreen")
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
