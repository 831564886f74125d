#pragma once

#include "CSaveChoices.h"

#include <optional>

class QWidget;

// The save wizard: output type, filters, then the page the type needs (PST split and prefix
// and destination, destination, IMAP login or MBOX client), run modally. Returns what the user
// chose, or nothing when the wizard was cancelled.
class CSaveWizard
{
public:
    static const QString kCaption;

    // The choices start from the given ones (a test's certificate file, for one).
    static std::optional<CSaveChoices> Run(QWidget* parent, const CSaveChoices& start = {});
};
