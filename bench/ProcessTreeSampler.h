#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

// Samples the resident memory of a process and all its descendants (the viewer side of an
// export and the writer program, PrintHtml or Ghostscript it starts) from /proc. The peak of the
// tree is the largest sum of the processes' resident sizes seen at one sample; as pages shared
// between processes (the libraries, the web engine's processes) count once in each, the same
// sum of proportional sizes (each shared page split between its sharers) is kept beside it. Each
// process's own peak is its high-water mark as the kernel keeps it, read at its last sample.
class ProcessTreeSampler
{
public:
    explicit ProcessTreeSampler(qint64 rootPid) : m_root(rootPid) {}

    // Reads the tree once.
    void Sample();

    qint64 PeakTreeKilobytes() const { return m_peakSum; }
    qint64 PeakTreeProportionalKilobytes() const { return m_peakPss; }
    // The root process's own high-water mark.
    qint64 RootPeakKilobytes() const { return m_peaks.value(m_root); }
    // The largest high-water mark among the descendants, and which program had it.
    qint64 ChildPeakKilobytes() const;
    QString ChildPeakProgram() const;
    // The sum of every process's high-water mark: a bound the tree never exceeds, even between
    // samples.
    qint64 PeakBoundKilobytes() const;

private:
    qint64 m_root;
    qint64 m_peakSum = 0;
    qint64 m_peakPss = 0;
    QHash<qint64, qint64> m_peaks;  // pid: VmHWM
    QHash<qint64, QString> m_names; // pid: the program's name
};
