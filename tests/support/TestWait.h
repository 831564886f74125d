#pragma once

#include <QString>

#include <functional>

class QProcess;

// The tests' waits: each lasts until its event or state comes, however slow or loaded the
// machine. The bound only ends a real hang; no working run comes near it.
namespace TestWait {

constexpr int kHangMs = 2 * 60 * 1000;

// Handles events until the condition holds; it is looked at after events and every few
// milliseconds, so a state outside this process (a file, a child) is seen as well.
bool Until(const std::function<bool()>& condition, int boundMs = kHangMs);

// Until the process has ended, its events and everyone else's handled meanwhile. True for a
// process that has already ended or never started; waitForFinished() is false for those.
bool ProcessEnded(QProcess& process, int boundMs = kHangMs);

// A line that the process writes on standard output; empty when it ended first.
QByteArray OutputLine(QProcess& process, int boundMs = kHangMs);

// Until the process listens at the socket path, or has ended; asked without connecting, so the
// server sees nothing. For servers that set socket options (ours do): Qt then makes the socket
// in a folder of its own and moves it into place once it listens, so the socket file is there
// only when it listens.
bool UntilListening(const QString& socketPath, const QProcess& server, int boundMs = kHangMs);

} // namespace TestWait
