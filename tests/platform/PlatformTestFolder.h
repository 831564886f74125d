/*
 * Gives each test a fresh temporary folder and points TMPDIR into it while the test runs. TearDown
 * restores TMPDIR before the folder is removed.
 */
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// A fresh folder per test; TMPDIR points into it while the test runs.
class PlatformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Whether TMPDIR was set is recorded apart from its value, so TearDown can unset a
        // variable that was unset and not leave it set to empty.
        m_hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
        m_oldTmpDir = qgetenv("TMPDIR");
        m_folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_folder->isValid());
        qputenv("TMPDIR", QFile::encodeName(m_folder->path()));
    }

    void TearDown() override
    {
        if (m_hadTmpDir)
            qputenv("TMPDIR", m_oldTmpDir);
        else
            qunsetenv("TMPDIR");
        m_folder.reset();
    }

    QString Base() const { return m_folder->path(); }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QByteArray m_oldTmpDir;
    bool m_hadTmpDir = false;
};
