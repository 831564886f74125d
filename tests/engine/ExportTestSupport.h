#pragma once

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

    // Runs an export of every folder of the engine, in the order of its folder list.
    bool ExportAll()
    {
        COlmEngine& engine = Engine();
        engine.m_pStatusLabel = &m_label;
        bool ran = engine.BeginExportRun();
        for (qsizetype i = 0; ran && i < engine.m_folderKeys.size(); ++i)
            ran = engine.ExportFolder(engine.m_folderKeys[i]);
        engine.EndExportRun();
        return ran;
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
