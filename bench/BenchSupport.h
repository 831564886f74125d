#pragma once

#include "CMemoryFolderTree.h"
#include "CMemoryProgress.h"
#include "COlmEngine.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The columns of the message list's grid, which a listing fills.
constexpr int kMessageListColumns = 12;

// One JSON object on one line, keys in the order they are added.
class JsonLine
{
public:
    JsonLine& Add(const char* key, const QString& value);
    JsonLine& Add(const char* key, qint64 value);
    JsonLine& Add(const char* key, double value);
    // Prints the line to standard output.
    void Print() const;

private:
    void AddRaw(const char* key, const QString& json);
    QString m_text;
};

// An engine on an archive, driven without a window: in-memory tree and progress, a pump
// that never stops.
class BenchArchive
{
public:
    // False (with a message on standard error) when the archive cannot be opened.
    bool Open(const QString& path);
    // The signature scan and the index pass, then the damage notice.
    void Scan();
    // Tells on standard error, as the viewer tells in a message, when the scan found the archive
    // damaged and how many entries it recovered.
    void ReportDamage();
    COlmEngine& Engine() { return *m_engine; }
    CMemoryFolderTree& Tree() { return m_tree; }
    TreeItem Root() const { return m_root; }
    qint64 Bytes() const { return m_engine->m_archiveFile.Size(); }

private:
    QTemporaryDir m_workFolder;
    CMemoryFolderTree m_tree;
    CMemoryProgress m_progress;
    TreeItem m_root = 0;
    std::unique_ptr<COlmEngine> m_engine;
};

// The text of what cannot be done, with ": " and the reason after it when one is known.
QString WithReason(const QString& what, const QString& why);
// Opens the one archive the arguments of a subcommand name: 0, or the exit code.
int OpenArchiveArgument(const QStringList& args, const char* command, BenchArchive& archive);
double MegabytesPerSecond(qint64 bytes, double seconds);
// Things per second; 0 for no time.
double PerSecond(qint64 count, double seconds);

// Present when the store library is built (OLM_BENCH_PST).
int RunPst(const QStringList& args);

int RunScan(const QStringList& args);
int RunExtract(const QStringList& args);
int RunParse(const QStringList& args);
int RunList(const QStringList& args);
int RunEml(const QStringList& args);
int RunExport(const QStringList& args);
int RunConvert(const QStringList& args);
int RunPdf(const QStringList& args);
int RunMemory(const QStringList& args);
int RunOpenItem(const QStringList& args);
