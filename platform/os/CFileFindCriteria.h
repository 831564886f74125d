#pragma once

#include <QString>
#include <QtGlobal>

// Which tests an entry of a file search must pass.
enum FileFindOption : quint32
{
    SizeRange = 0x01,
    ModifiedRange = 0x02,
    CreatedRange = 0x04,
    AccessedRange = 0x08,
    Attributes = 0x10,
    ContainsText = 0x20
};

// Attribute bits an entry can have for the Attributes test.
enum FileAttribute : quint32
{
    AttributeReadOnly = 0x01,
    AttributeHidden = 0x02,
    AttributeDirectory = 0x10,
    AttributeArchive = 0x20
};

// What a file search looks for: where, which names, and the optional size, time and
// attribute ranges. Times are whole seconds since 1970 (UTC).
class CFileFindCriteria
{
public:
    CFileFindCriteria();
    virtual ~CFileFindCriteria() = default;

    // Everything but the text to find back to its start: mask "*.*", no sub-folders, no
    // options, and every time the current time.
    void Reset();

    QString m_strBaseFolder;
    QString m_strFileMask = QStringLiteral("*.*");
    QString m_strTextToFind;
    bool m_bSubFolders = false;
    quint32 m_nOptions = 0;
    qint64 m_nMinSize = 0;
    qint64 m_nMaxSize = 0;
    qint64 m_tCreatedEarliest = 0;
    qint64 m_tCreatedLatest = 0;
    qint64 m_tModifiedEarliest = 0;
    qint64 m_tModifiedLatest = 0;
    qint64 m_tAccessedEarliest = 0;
    qint64 m_tAccessedLatest = 0;
    quint32 m_nAttributes = 0;
};
