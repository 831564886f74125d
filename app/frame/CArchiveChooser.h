#pragma once

#include "CArchiveSelection.h"

#include <optional>

class QWidget;

// Asks the user which archives to open. Tests install one that answers at once.
class CArchiveChooser
{
public:
    virtual ~CArchiveChooser() = default;
    // The archives chosen, or none when the user cancelled.
    virtual std::optional<CArchiveSelection> Choose(QWidget* parent, const QString& lastArchivePath,
                                                    const QString& lastStmPath) = 0;
};
