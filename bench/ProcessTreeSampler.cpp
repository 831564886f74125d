/*
 * Reads /proc to find the root process and every process below it, and sums their resident and
 * proportional sizes, keeping the largest sums any call to Sample has seen. Each Sample rebuilds a
 * parent-to-children map from scratch, walks it outward from the root, and folds each live
 * process's high-water mark and name into per-pid maps. The accessors only read those maps and the
 * two maxima, so they reflect the samples taken before they are called, and a process that has
 * exited keeps the values from its last sample.
 */
#include "ProcessTreeSampler.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

// Reads at most 8192 bytes, and a file that cannot be opened gives an empty array, which each
// parser below turns into its unknown value (-1 or 0).
QByteArray ReadSmallFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(8192) : QByteArray();
}

// The parent of a process from /proc/PID/stat ("pid (name) state ppid ..."; the name may hold
// blanks and brackets, so the fields are counted after its last ')').
qint64 ParentOf(qint64 pid)
{
    const QByteArray stat = ReadSmallFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    // Skipping ") " makes fields[0] the state and fields[1] the parent, so "12 (a b) S 1 ..."
    // gives 1.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : -1;
}

// The sizes are in kilobytes, and an hwm of 0 means the status could not be read.
struct Status
{
    QString name;
    qint64 rss = 0;
    qint64 hwm = 0;
};

// The proportional set size in kilobytes (shared pages split between the processes that map
// them); 0 when unknown.
qint64 ProportionalKilobytes(qint64 pid)
{
    // "Pss:   1234 kB" is trimmed to "1234 kB" and its first token gives 1234, and without a Pss
    // line the result is 0.
    for (const QByteArray& line : ReadSmallFile(QStringLiteral("/proc/%1/smaps_rollup").arg(pid)).split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

Status StatusOf(qint64 pid)
{
    Status status;
    for (const QByteArray& line : ReadSmallFile(QStringLiteral("/proc/%1/status").arg(pid)).split('\n')) {
        const auto value = [&line](const char* field) { return line.mid(qstrlen(field)).trimmed(); };
        if (line.startsWith("Name:"))
            status.name = QString::fromUtf8(value("Name:"));
        else if (line.startsWith("VmRSS:"))
            status.rss = value("VmRSS:").split(' ').value(0).toLongLong();
        else if (line.startsWith("VmHWM:"))
            status.hwm = value("VmHWM:").split(' ').value(0).toLongLong();
    }
    return status;
}

} // namespace

void ProcessTreeSampler::Sample()
{
    // Processes whose stat cannot be read are filed under parent -1, so the walk from the root
    // never reaches them.
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        // Entries that are not numbers, such as "self", are skipped.
        if (number)
            children[ParentOf(pid)].append(pid);
    }
    // The list grows while it is walked, so children are appended after their parent, and an index
    // is used because appending can invalidate iterators.
    QList<qint64> tree = {m_root};
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += children.value(tree[i]);
    qint64 sum = 0;
    qint64 pss = 0;
    for (const qint64 pid : std::as_const(tree)) {
        const Status status = StatusOf(pid);
        if (status.hwm == 0)
            continue; // gone, or a kernel thread
        sum += status.rss;
        pss += ProportionalKilobytes(pid);
        // A pid keeps the largest hwm it has shown across samples.
        m_peaks[pid] = std::max(m_peaks.value(pid), status.hwm);
        m_names[pid] = status.name;
    }
    // Only sums taken within one sample are compared, so the peak is never a mix of different
    // moments.
    m_peakSum = std::max(m_peakSum, sum);
    m_peakPss = std::max(m_peakPss, pss);
}

// Excludes the root process and returns 0 when no descendant has been sampled.
qint64 ProcessTreeSampler::ChildPeakKilobytes() const
{
    qint64 peak = 0;
    for (auto it = m_peaks.cbegin(); it != m_peaks.cend(); ++it) {
        if (it.key() != m_root)
            peak = std::max(peak, it.value());
    }
    return peak;
}

QString ProcessTreeSampler::ChildPeakProgram() const
{
    qint64 peak = 0;
    QString program;
    for (auto it = m_peaks.cbegin(); it != m_peaks.cend(); ++it) {
        // The strict > keeps the first of equal peaks in hash order, and the name is empty when no
        // child has a positive peak.
        if (it.key() != m_root && it.value() > peak) {
            peak = it.value();
            program = m_names.value(it.key());
        }
    }
    return program;
}

// Includes the root process and every process that has exited since its last sample.
qint64 ProcessTreeSampler::PeakBoundKilobytes() const
{
    qint64 sum = 0;
    for (const qint64 peak : m_peaks)
        sum += peak;
    return sum;
}
