#pragma once

#include "CChosenArchives.h"

#include <optional>

class QWidget;

// Select File: runs the "Recovery selection Wizard" (the file page, then "Information")
// modally and returns the archives chosen, or nothing when the user cancelled.
class CFileSelectionWizard
{
public:
    virtual ~CFileSelectionWizard() = default;

    // The paths of the archive the frame opened last pass the in-use test although the
    // frame holds that archive.
    static std::optional<CChosenArchives> Run(QWidget* parent, const QString& lastArchivePath = {},
                                              const QString& lastStmPath = {});
};
