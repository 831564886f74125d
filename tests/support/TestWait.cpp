#include "TestWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <sys/stat.h>

namespace TestWait {

namespace {

constexpr int kFirstTickMs = 2;
constexpr int kLastTickMs = 100;

// Runs a local event loop until `done` holds, looking at it on every change that `hook`
// connects and on a short tick; false when the bound ends first.
bool Loop(const std::function<bool()>& done, const std::function<void(QEventLoop&)>& hook, int boundMs)
{
    if (done())
        return true;
    Q_ASSERT_X(QCoreApplication::instance() != nullptr, "TestWait", "waits need an application object");
    QEventLoop loop;
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    // The tick grows from a few milliseconds to a tenth of a second: a state that comes at once
    // is seen at once, and a long wait spends little on looking.
    QTimer tick;
    tick.setInterval(kFirstTickMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        tick.setInterval(qMin(tick.interval() * 2, kLastTickMs));
        check();
    });
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (hook)
        hook(loop);
    tick.start();
    bound.start(boundMs);
    loop.exec();
    return done();
}

} // namespace

bool Until(const std::function<bool()>& condition, int boundMs)
{
    return Loop(condition, {}, boundMs);
}

bool ProcessEnded(QProcess& process, int boundMs)
{
    return Loop([&process] { return process.state() == QProcess::NotRunning; },
                [&process](QEventLoop& loop) {
                    QObject::connect(&process, &QProcess::stateChanged, &loop, [&loop](QProcess::ProcessState state) {
                        if (state == QProcess::NotRunning)
                            loop.quit();
                    });
                },
                boundMs);
}

QByteArray OutputLine(QProcess& process, int boundMs)
{
    Loop([&process] { return process.canReadLine() || process.state() == QProcess::NotRunning; },
         [&process](QEventLoop& loop) {
             QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&loop, &process] {
                 if (process.canReadLine())
                     loop.quit();
             });
         },
         boundMs);
    return process.canReadLine() ? process.readLine() : QByteArray();
}

bool UntilListening(const QString& socketPath, const QProcess& server, int boundMs)
{
    const QByteArray path = QFile::encodeName(socketPath);
    const auto listens = [&path] {
        struct stat st = {};
        return ::lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode);
    };
    Until([&] { return listens() || server.state() == QProcess::NotRunning; }, boundMs);
    return listens();
}

} // namespace TestWait
