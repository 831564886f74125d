#pragma once

#include "CMemoryFolderTree.h"
#include "CMemoryProgress.h"
#include "COlmEngine.h"
#include "OlmFixtureBuilder.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A fresh private folder per test; TMPDIR points into it while the test runs, so the
// engine's temporary folder is the test's own.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A path inside the test's folder.
    QString PathOf(const QString& name) const;
    // Writes bytes to a file of the test's folder and returns its path.
    QString WriteFile(const QString& name, const QByteArray& bytes) const;

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QByteArray m_oldTmpDir;
    bool m_hadTmpDir = false;
};

// An engine on an archive file with an in-memory tree below a root item, as the main
// frame sets it up.
class OpenedArchive
{
public:
    explicit OpenedArchive(const QString& workFolder);

    bool Open(const QString& path);
    bool Scan();

    CMemoryFolderTree tree;
    CMemoryProgress progress;
    TreeItem root = 0;
    std::unique_ptr<COlmEngine> engine;
};

// The bytes a layout entry holds in the archive's data.
QByteArray EntryData(const QByteArray& archive, const OlmFixtureEntry& entry);
quint32 Crc32(const QByteArray& bytes);
QByteArray ReadWholeFile(const QString& path);
// Overwrites bytes of an archive in place.
void Patch(QByteArray& archive, qint64 offset, const QByteArray& bytes);
QByteArray Le32(quint32 value);
QByteArray Le16(quint16 value);
