#pragma once

#include "CArchiveChooser.h"

struct CChosenArchives;

// Select File's chooser: the file-selection wizard.
class CWizardArchiveChooser : public CArchiveChooser
{
public:
    std::optional<CArchiveSelection> Choose(QWidget* parent, const QString& lastArchivePath,
                                            const QString& lastStmPath) override;

    // Several archives share the wizard's temporary folder as their work base.
    static CArchiveSelection ToSelection(const CChosenArchives& chosen);
};
