/*
 * Sends one request line naming the job folder to the converter service and blocks until the
 * service's one-line answer arrives or the time limit passes. The answer becomes an Outcome and a
 * reason. A failed connection counts as Refused, so the caller falls back to a Ghostscript of its
 * own.
 */
#include "CConverterClient.h"

#include "LocalSocketAddress.h"

#include <QDeadlineTimer>
#include <QList>
#include <QLocalSocket>

namespace {
constexpr int kConnectWaitMs = 5000;
}

CConverterClient::Outcome CConverterClient::Convert(const QString& socketPath, const QString& jobFolder,
                                                    int timeLimitMs, QString& reason)
{
    QLocalSocket socket;
    socket.connectToServer(LocalSocketAddress(socketPath));
    if (!socket.waitForConnected(kConnectWaitMs)) {
        reason = QStringLiteral("the converter service cannot be reached");
        return Outcome::Refused;
    }
    // The folder is percent-encoded so that a tab or newline in its path cannot split the request
    // line.
    socket.write("JOB\t" + jobFolder.toUtf8().toPercentEncoding() + '\n');
    const QDeadlineTimer deadline(timeLimitMs);
    while (!socket.canReadLine()) {
        // A socket that has closed still counts while unread bytes remain, so an answer that
        // arrived just before the service closed is still read.
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0) {
            reason = QStringLiteral("the converter service ended before the job was printed");
            return Outcome::Failed;
        }
        if (deadline.hasExpired()) {
            reason = QStringLiteral("Ghostscript did not run to its end");
            return Outcome::Failed;
        }
        // Waits at most one second at a time, so the state and deadline checks above run again
        // between waits.
        socket.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
    const QList<QByteArray> fields = socket.readLine().trimmed().split('\t');
    // The third field, which a "DONE\t1" answer carries, is decoded up front. A REFUSED answer
    // carries its reason in the second field and overwrites this one below.
    reason = fields.size() > 2 ? QString::fromUtf8(QByteArray::fromPercentEncoding(fields[2])) : QString();
    // Only DONE with status 0 counts as printed. Any other DONE, an unknown word or an empty line
    // falls through to Failed.
    if (fields.value(0) == "DONE" && fields.value(1) == "0")
        return Outcome::Printed;
    if (fields.value(0) == "REFUSED") {
        reason = QString::fromUtf8(QByteArray::fromPercentEncoding(fields.value(1)));
        return Outcome::Refused;
    }
    if (reason.isEmpty())
        reason = QStringLiteral("Ghostscript failed");
    return Outcome::Failed;
}
