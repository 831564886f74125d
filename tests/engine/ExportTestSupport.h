#pragma once

#include "CExportCounts.h"
#include "CExportSetup.h"
#include "CLabelTarget.h"
#include "ListingTestSupport.h"

#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

// An engine on a small archive whose folders are exported; the writer program's files and the
// user's data folder stay inside the test's own folder.
class ExportTest : public ListingTest
{
protected:
    void SetUp() override
    {
        ListingTest::SetUp();
        m_hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(PathOf(QStringLiteral("data"))));
    }

    void TearDown() override
    {
        if (m_hadDataHome)
            qputenv("XDG_DATA_HOME", m_oldDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
        ListingTest::TearDown();
    }

    // Runs an export of every folder of the engine, in the order of its folder list, with the
    // setup and the test's status label.
    CExportCounts ExportAll(CExportSetup setup = {})
    {
        setup.m_pStatusLabel = &m_label;
        return Engine().RunExport(setup, Engine().m_folderKeys);
    }
    // The run started and went through every folder.
    static bool RanThrough(const CExportCounts& counts)
    {
        return counts.m_strNotStarted.isEmpty() && !counts.m_bStopped;
    }

    // Every ".eml" file below the folder, in the order of the number in its name.
    static QStringList NumberedEmlFiles(const QString& folder);

    struct Label : CLabelTarget
    {
        void SetText(const QString& text) override { texts << text; }
        QStringList texts;
    };
    Label m_label;

private:
    bool m_hadDataHome = false;
    QByteArray m_oldDataHome;
};

// Runs a Python script (standard library only) with the arguments and gives its JSON output.
QJsonDocument RunPython(const QString& script, const QStringList& args);
