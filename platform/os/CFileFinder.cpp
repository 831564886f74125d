/*
 * Searches folders through QDir listings, checks each entry in Accepts against the criteria's
 * option bits, and appends the paths of the hits to m_hits. FindFiles first calls
 * SearchSubFolders, which runs FindFiles again on a copy of the criteria for each real sub-folder,
 * and only then lists its own folder, so deeper hits come first in the list. Each entry and each
 * folder is reported to the callback through Notify, and m_bStop is checked before each entry.
 */
#include "CFileFinder.h"

#include "CFileFindCriteria.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcFileFinder, "olm.platform.filefinder", QtWarningMsg)

namespace {

// Hidden and system entries are listed too, and "." and ".." are left out, so a folder never lists
// itself or its parent.
constexpr QDir::Filters kAllEntries = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// Masks match names without regard to case, so "*.olm" finds "Archive.OLM"; "*.*" means
// every name, with a dot or not.
QStringList NameFilters(const QString& mask)
{
    // An empty mask also means every name, and "*.*" becomes "*", which takes in names without a
    // dot as well.
    if (mask.isEmpty() || mask == QStringLiteral("*.*"))
        return {QStringLiteral("*")};
    return {mask};
}

bool InRange(const QDateTime& time, qint64 earliest, qint64 latest)
{
    // An entry whose time cannot be read fails the test instead of passing it. Both ends count:
    // with 100 and 200, times 100 and 200 pass and 201 fails.
    if (!time.isValid())
        return false;
    const qint64 seconds = time.toSecsSinceEpoch();
    return earliest <= seconds && seconds <= latest;
}

quint32 AttributesOf(const QFileInfo& entry)
{
    quint32 attributes = 0;
    if (!entry.isWritable())
        attributes |= AttributeReadOnly;
    if (entry.isHidden())
        attributes |= AttributeHidden;
    if (entry.isDir())
        attributes |= AttributeDirectory;
    // Every regular file gets the archive bit, so an Attributes mask holding AttributeArchive
    // accepts every file.
    if (entry.isFile())
        attributes |= AttributeArchive;
    return attributes;
}

QDateTime CreationTime(const QFileInfo& entry)
{
    const QDateTime birth = entry.birthTime();
    // Where the file system gives no birth time, the time of the last metadata change stands in
    // for the creation time.
    return birth.isValid() ? birth : entry.metadataChangeTime();
}

} // namespace

void CFileFinder::SetCallback(Callback callback, void* userValue)
{
    m_callback = callback;
    m_pUserValue = userValue;
}

void CFileFinder::RemoveAll()
{
    m_hits.clear();
}

void CFileFinder::StopSearch()
{
    m_bStop = true;
}

int CFileFinder::GetFileCount() const
{
    return int(m_hits.size());
}

CPathName CFileFinder::GetFoundPath(int index) const
{
    if (index < 0 || index >= m_hits.size())
        return {};
    return CPathName(m_hits.at(index), false, false);
}

void CFileFinder::Notify(FinderEvent event)
{
    if (m_callback != nullptr)
        m_callback(this, event, m_pUserValue);
}

int CFileFinder::FindFiles(CFileFindCriteria& criteria)
{
    m_bStop = false;
    // The caller's criteria is changed in place and keeps the trailing slash, so the names
    // appended below join with a single "/".
    criteria.m_strBaseFolder = CPathName::AddTrailingSlash(criteria.m_strBaseFolder);
    if (criteria.m_bSubFolders)
        SearchSubFolders(criteria);

    // Set only after the sub-folders are done, so FolderEntered for this folder comes after the
    // events of every folder below it.
    m_strSearchingFolder = criteria.m_strBaseFolder;
    Notify(FolderEntered);

    QDir folder(criteria.m_strBaseFolder);
    folder.setNameFilters(NameFilters(criteria.m_strFileMask));
    const QFileInfoList entries = folder.entryInfoList(kAllEntries, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (m_bStop)
            break;
        if (Accepts(criteria, entry)) {
            QString path = criteria.m_strBaseFolder + entry.fileName();
            // A folder that is a hit keeps a trailing "/", so it can be told apart from a file of
            // the same name.
            if (entry.isDir())
                path += QLatin1Char('/');
            m_hits.append(path);
            Notify(FileAccepted);
        } else {
            Notify(FileRejected);
        }
    }
    return GetFileCount();
}

void CFileFinder::SearchSubFolders(const CFileFindCriteria& criteria)
{
    const QFileInfoList entries = QDir(criteria.m_strBaseFolder).entryInfoList(kAllEntries, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (m_bStop)
            break;
        // Links to folders are skipped here but still go through the listing in FindFiles, so they
        // can be hits without being entered.
        if (!entry.isDir() || entry.isSymLink())
            continue;
        // A copy, so the caller's base folder stays as it is for its own listing after the
        // recursion.
        CFileFindCriteria below = criteria;
        below.m_strBaseFolder = criteria.m_strBaseFolder + entry.fileName();
        // An exception from one sub-folder is logged at debug level, and the search goes on with
        // the next sub-folder.
        try {
            FindFiles(below);
        } catch (const std::exception& error) {
            qCDebug(lcFileFinder) << "search of" << below.m_strBaseFolder << "failed:" << error.what();
        }
    }
}

bool CFileFinder::Accepts(const CFileFindCriteria& criteria, const QFileInfo& entry) const
{
    const quint32 options = criteria.m_nOptions;
    // Passes when the entry has any one of the asked-for bits, not all of them.
    if ((options & Attributes) && (AttributesOf(entry) & criteria.m_nAttributes) == 0)
        return false;
    if (options & SizeRange) {
        // Folders count as size 0, so a minimum above 0 leaves them out.
        const qint64 size = entry.isDir() ? 0 : entry.size();
        if (size < criteria.m_nMinSize || size > criteria.m_nMaxSize)
            return false;
    }
    if ((options & ModifiedRange) &&
        !InRange(entry.lastModified(), criteria.m_tModifiedEarliest, criteria.m_tModifiedLatest))
        return false;
    if ((options & CreatedRange) &&
        !InRange(CreationTime(entry), criteria.m_tCreatedEarliest, criteria.m_tCreatedLatest))
        return false;
    if ((options & AccessedRange) &&
        !InRange(entry.lastRead(), criteria.m_tAccessedEarliest, criteria.m_tAccessedLatest))
        return false;
    // ContainsText accepts every entry: nothing searches file contents.
    return true;
}
