#include "COlmEngine.h"

#include "OlmDateText.h"
#include "OlmFolderClass.h"

COlmEngine::COlmEngine(const QString& workFolder) : m_strWorkFolder(workFolder)
{
    m_reader.m_pEngine = this;
}

COlmEngine::~COlmEngine() = default;

QDateTime COlmEngine::ParseOlmDateTime(const QString& text, Qt::TimeSpec zone)
{
    return ParseDateText(text, zone);
}

QString COlmEngine::ContainerClassForFolder(TreeItem item) const
{
    return ContainerClassForImage(m_pTree ? m_pTree->ItemImage(item) : -1);
}

QString COlmEngine::DefaultPstName() const
{
    return DefaultPstNameFor(m_strArchivePath, m_bPstSave, m_strPstNamePrefix);
}
