#pragma once

#include <QTemporaryDir>

// Gives the test process private folders of its own (temporary files, configuration,
// runtime locks) and switches the message box and the shell into test mode, so that
// tests can run in parallel and never block on a dialog. Call before the application
// object is made; the folders live as long as the returned object.
class TestEnvironment
{
public:
    TestEnvironment();
    void EnterTestModes();

    QString Path() const { return m_root.path(); }

    // Makes a folder that only the user can enter, as runtime folders must be.
    static QString MakePrivateFolder(const QString& path);

private:
    QTemporaryDir m_root;
};
