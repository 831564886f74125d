#pragma once

#include "CArchiveChooser.h"

// Chooses one archive with the desktop's file dialog and makes its work folder in the
// user's temporary folder.
class CFileArchiveChooser : public CArchiveChooser
{
public:
    std::optional<CArchiveSelection> Choose(QWidget* parent, const QString& lastArchivePath,
                                            const QString& lastStmPath) override;
};
