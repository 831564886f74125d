#include "COlmEngine.h"

COlmEngine::COlmEngine(const QString& workFolder) : m_strWorkFolder(workFolder) {}

COlmEngine::~COlmEngine() = default;
