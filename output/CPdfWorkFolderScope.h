#pragma once

#include <QString>

// Lives as long as a use of the PDF chain (a run, a Ghostscript check): the folders of the
// chain that did not exist before it and that it left empty (the PDF work folder with its job
// folders, the program's data folder above it) go when it ends. What the chain keeps for later
// (the settings file, the spooler's state) keeps them; a folder that holds anything is never
// removed.
class CPdfWorkFolderScope
{
public:
    CPdfWorkFolderScope();
    ~CPdfWorkFolderScope();

    CPdfWorkFolderScope(const CPdfWorkFolderScope&) = delete;
    CPdfWorkFolderScope& operator=(const CPdfWorkFolderScope&) = delete;

private:
    QString m_strDataFolder; // empty: it existed before
    QString m_strWorkFolder; // empty: it existed before
};
