/*
 * Helpers shared by the olm-bench commands. JsonLine builds one JSON object per output line,
 * BenchArchive wires an engine to an in-memory tree and progress and then opens and scans an
 * archive, and the free functions format reasons, exit codes and rates.
 */
#include "BenchSupport.h"

#include "FolderIconKind.h"

#include <QFileInfo>

#include <cstdio>

namespace {

QString JsonString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

} // namespace

void JsonLine::AddRaw(const char* key, const QString& json)
{
    // Keys are escaped like values, and every pair after the first is preceded by ", ".
    m_text += (m_text.isEmpty() ? QString() : QStringLiteral(", ")) + JsonString(QString::fromUtf8(key)) +
              QLatin1Char(':') + json;
}

JsonLine& JsonLine::Add(const char* key, const QString& value)
{
    AddRaw(key, JsonString(value));
    return *this;
}

JsonLine& JsonLine::Add(const char* key, qint64 value)
{
    AddRaw(key, QString::number(value));
    return *this;
}

JsonLine& JsonLine::Add(const char* key, double value)
{
    // Fixed at four decimals, so 1.5 prints as 1.5000.
    AddRaw(key, QString::number(value, 'f', 4));
    return *this;
}

void JsonLine::Print() const
{
    std::printf("{%s}\n", m_text.toUtf8().constData());
    // Flushed so that each line reaches a pipe as soon as it is printed.
    std::fflush(stdout);
}

bool BenchArchive::Open(const QString& path)
{
    // The engine works in the temporary folder, which QTemporaryDir removes with the BenchArchive;
    // the tree, root and progress are handed over before OpenArchive.
    m_engine = std::make_unique<COlmEngine>(m_workFolder.path() + QLatin1Char('/'));
    m_root = m_tree.InsertItem(QFileInfo(path).fileName(), 0, kIconArchiveRoot);
    m_engine->m_hRootItem = m_root;
    m_engine->m_pTree = &m_tree;
    m_engine->m_pScanProgress = &m_progress;
    const CArchiveOpenResult opened = m_engine->OpenArchive(path);
    if (!opened) {
        std::fprintf(stderr, "olm-bench: %s\n",
                     qPrintable(WithReason(QStringLiteral("cannot open ") + path, opened.m_strReason)));
        return false;
    }
    return true;
}

void BenchArchive::Scan()
{
    m_engine->ScanSignatures();
    ReportDamage();
}

void BenchArchive::ReportDamage()
{
    if (!m_engine->IsDamaged())
        return;
    const qint64 recovered = m_engine->RecoveredEntryCount();
    // The count picks the singular or plural wording.
    std::fprintf(stderr, "olm-bench: the archive is damaged; %lld %s recovered from it\n",
                 static_cast<long long>(recovered), recovered == 1 ? "entry was" : "entries were");
}

QString WithReason(const QString& what, const QString& why)
{
    return why.isEmpty() ? what : what + QStringLiteral(": ") + why;
}

int OpenArchiveArgument(const QStringList& args, const char* command, BenchArchive& archive)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: olm-bench %s ARCHIVE\n", command);
        // 2 is the usage exit code, and 1 means the archive cannot be opened.
        return 2;
    }
    return archive.Open(args[0]) ? 0 : 1;
}

double MegabytesPerSecond(qint64 bytes, double seconds)
{
    return PerSecond(bytes, seconds) / 1e6;
}

double PerSecond(qint64 count, double seconds)
{
    // Gives 0 for zero or negative time instead of dividing by it.
    return seconds > 0 ? double(count) / seconds : 0.0;
}
