#pragma once

#include <QString>

// One open OLM archive.
class COlmEngine
{
public:
    explicit COlmEngine(const QString& workFolder);
    ~COlmEngine();

    COlmEngine(const COlmEngine&) = delete;
    COlmEngine& operator=(const COlmEngine&) = delete;

    QString m_strWorkFolder;
};
