#pragma once

#include <QString>

// The texts that name the product and its maker.
namespace ProductInfo {

inline QString ProductName()
{
    return QStringLiteral("OLM Viewer");
}

// The caption of the message that refuses a second copy of the program.
inline QString DisplayNameOfRunningCopy()
{
    return QStringLiteral("OLM Archive Viewer");
}

inline QString Version()
{
    return QStringLiteral(OLM_VERSION);
}

// The organisation under which the profile is kept.
inline QString ProfileOrganization()
{
    return QStringLiteral("OlmViewer");
}

// The profile's name (the application title).
inline QString ApplicationTitle()
{
    return QStringLiteral("olm-viewer");
}

inline QString Maker()
{
    return QStringLiteral("The OLM Viewer developers");
}

inline QString CopyrightYear()
{
    return QStringLiteral("2025");
}

inline QString HomePage()
{
    return QStringLiteral("https://example.org/olm-viewer");
}

inline QString SalesAddress()
{
    return QStringLiteral("sales@example.org");
}

inline QString SupportAddress()
{
    return QStringLiteral("support@example.org");
}

// The name of the lock that keeps a second copy from starting.
inline QString InstanceLockName()
{
    return QStringLiteral("71993500-DCC6-49b5-9C61-DE9452108QVW_OLM_V");
}

} // namespace ProductInfo
