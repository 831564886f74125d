/*
 * Splits a path text, optionally followed by command-line arguments, into folder, file title and
 * extension, and joins the parts back into path or command-line texts. Parse resets every part and
 * fills the folder, title, extension and raw argument text. Folder names and switches are split
 * later, on first request, by SplitFolders and ParseSwitches. Their lists stay cached until the
 * next Parse clears them. GetPath and GetFullPath rebuild texts from the stored parts and take the
 * argument text through GetSwitch.
 */
#include "CPathName.h"

namespace {

const QChar kSlash = QLatin1Char('/');
const QChar kQuote = QLatin1Char('"');
const QChar kBlank = QLatin1Char(' ');

// Strips only space characters from both ends; tabs and newlines stay.
QString TrimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == kBlank)
        ++start;
    while (end > start && text.at(end - 1) == kBlank)
        --end;
    return text.mid(start, end - start);
}

QString LeftTrimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == kBlank)
        ++start;
    return text.mid(start);
}

} // namespace

CPathName::CPathName(const QString& text, bool folderOnly, bool withArguments)
{
    Parse(text, folderOnly, withArguments);
}

// The arguments are what follows the first blank outside double quotes; the text keeps what
// comes before it. Paths are not cut at any length.
QString CPathName::TakeArguments(QString& text)
{
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == kQuote) {
            inQuotes = !inQuotes;
        } else if (text.at(i) == kBlank && !inQuotes) {
            // For `"/my dir/app" -x 1` the text keeps `"/my dir/app"` and `-x 1` is returned; the
            // blank inside the quotes is passed over because inQuotes is set.
            const QString arguments = text.mid(i + 1);
            text.truncate(i);
            return arguments;
        }
    }
    return {};
}

void CPathName::SplitPath(const QString& path, QString& title, QString& extension)
{
    const qsizetype lastSlash = path.lastIndexOf(kSlash);
    // For a bare name lastSlash is -1, so the folder is empty and the whole text is the name;
    // "/home/u/report.tar.gz" gives folder "/home/u/", title "report.tar" and extension ".gz".
    m_strFolder = path.left(lastSlash + 1);
    const QString name = path.mid(lastSlash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    title = dot < 0 ? name : name.left(dot);
    extension = dot < 0 ? QString() : name.mid(dot);
}

void CPathName::Parse(const QString& text, bool folderOnly, bool withArguments)
{
    // Every part is cleared first, including the cached folder and switch lists, so a reused
    // object keeps nothing from an earlier text.
    m_strGiven = text;
    m_strDrive.clear();
    m_folders.clear();
    m_strFolder.clear();
    m_strTitle.clear();
    m_strExtension.clear();
    m_strArguments.clear();
    m_switches.clear();
    m_bRelative = false;

    QString buffer = text;
    if (withArguments)
        m_strArguments = TakeArguments(buffer);
    // Surrounding quotes are dropped only after the arguments are cut off, so `"/my dir/app" -x`
    // yields the path /my dir/app.
    if (buffer.size() >= 2 && buffer.startsWith(kQuote) && buffer.endsWith(kQuote))
        buffer = buffer.mid(1, buffer.size() - 2);
    if (buffer.isEmpty())
        return;

    QString title;
    QString extension;
    SplitPath(buffer, title, extension);
    // A folder not starting with "/" is relative; a bare name has no folder and is not counted as
    // relative.
    m_bRelative = !m_strFolder.isEmpty() && !m_strFolder.startsWith(kSlash);
    // For example, "a/b.d" gives folder "a/b.d/" and no title or extension.
    if (folderOnly) {
        // The last name is a folder too, extension and all.
        m_strFolder = AddTrailingSlash(AddTrailingSlash(m_strFolder) + title + extension);
        return;
    }
    m_strTitle = title;
    m_strExtension = extension;
    // Only the leading dot goes, since the extension was cut at the last dot; "gz" is stored, and
    // GetExtensionWithDot adds the dot back.
    m_strExtension.remove(QLatin1Char('.'));
}

QString CPathName::GetPath(bool withArguments, bool givenText)
{
    // givenText returns exactly what Parse received, quotes and arguments included; otherwise the
    // path is rebuilt from drive, folder, title and extension.
    QString path = givenText ? m_strGiven : m_strDrive + m_strFolder + GetFileName();
    if (withArguments) {
        // A blank between path and arguments keeps the result a valid command line.
        const QString arguments = GetSwitch(-1, false);
        if (!arguments.isEmpty())
            path += kBlank + arguments;
    }
    return path;
}

QString CPathName::GetFullPath()
{
    // The rebuilt path is also kept in m_strFullPath.
    m_strFullPath = GetPath(false, false);
    return m_strFullPath;
}

QString CPathName::GetDriveAndFolder() const
{
    return m_strDrive + m_strFolder;
}

QString CPathName::GetFileName() const
{
    return m_strTitle + GetExtensionWithDot();
}

QString CPathName::GetExtensionWithDot() const
{
    return m_strExtension.isEmpty() ? QString() : QLatin1Char('.') + m_strExtension;
}

bool CPathName::IsAbsoluteWithDrive() const
{
    return !m_strDrive.isEmpty() && !m_bRelative;
}

bool CPathName::HasFileName() const
{
    return !m_strTitle.isEmpty();
}

void CPathName::SplitFolders()
{
    // The list is filled only while it is empty, and Parse empties it, so a text is split once per
    // parse.
    if (m_strFolder.isEmpty() || !m_folders.isEmpty())
        return;
    // Relative folders start with their first name, "//host/share/" after its two slashes,
    // other absolute folders after their root slash.
    qsizetype start = 1;
    if (m_bRelative)
        start = 0;
    else if (m_strFolder.startsWith(QStringLiteral("//")))
        start = 2;
    // Each name is the text between start and the next slash: "/usr/local/" from start 1 gives
    // "usr" and "local", and "//host/share/" from start 2 gives "host" and "share". SplitPath ends
    // every non-empty folder with a slash, so no name is left after the last one.
    for (qsizetype end = m_strFolder.indexOf(kSlash, start); end >= 0; end = m_strFolder.indexOf(kSlash, start)) {
        m_folders.append(m_strFolder.mid(start, end - start));
        start = end + 1;
    }
}

int CPathName::GetFolderCount()
{
    SplitFolders();
    return int(m_folders.size());
}

QString CPathName::GetFolder(int index)
{
    SplitFolders();
    // A negative index returns the folder text unsplit, trailing slash included.
    if (index < 0)
        return m_strFolder;
    return index < m_folders.size() ? m_folders.at(index) : QString();
}

void CPathName::AddSwitch(CPathSwitch& pending)
{
    // The raw name still carries its prefix, which SetName strips and records. Clearing afterwards
    // lets the same pending object collect the next switch.
    pending.SetName(pending.m_strName);
    m_switches.append(pending);
    pending.m_strName.clear();
    pending.m_strValue.clear();
}

void CPathName::ParseSwitches()
{
    // Parsing runs once, and only when there is argument text and no switches yet.
    if (m_strArguments.isEmpty() || !m_switches.isEmpty())
        return;
    // The appended blank gives the last token a terminator, so the scan below finds it.
    QString work = TrimmedBlanks(m_strArguments) + kBlank;
    CPathSwitch pending;
    for (;;) {
        qsizetype stop = -1;
        for (qsizetype i = 0; i < work.size(); ++i) {
            if (work.at(i) == kBlank || work.at(i) == kQuote) {
                stop = i;
                break;
            }
        }
        if (stop < 0)
            break;
        qsizetype next = stop + 1;
        // A token opened by a quote runs to the next quote and is always a value, blanks kept;
        // without a closing quote the scan stops.
        if (work.at(stop) == kQuote) {
            const qsizetype close = work.indexOf(kQuote, stop + 1);
            if (close < 0)
                break;
            pending.m_strValue = work.mid(stop + 1, close - stop - 1);
            next = close + 1;
        } else if (work.startsWith(kSlash) || work.startsWith(QLatin1Char('-'))) {
            // A new name first stores a pending name that got no value, as a flag switch.
            if (!pending.m_strName.isEmpty())
                AddSwitch(pending);
            pending.m_strName = work.left(stop);
        } else {
            pending.m_strValue = work.left(stop);
        }
        // A value completes the pending switch at once, with or without a name. Trace `/x 1 -v "a
        // b"`: "/x" waits, "1" stores x=1, "-v" waits, and the quoted "a b" stores v="a b".
        if (!pending.m_strValue.isEmpty())
            AddSwitch(pending);
        work = LeftTrimmedBlanks(work.mid(next));
    }
    // A last name with no value, such as "/r" in "/q /r", is still pending when the scan ends and
    // is stored here.
    if (!pending.m_strName.isEmpty())
        AddSwitch(pending);
}

int CPathName::GetSwitchCount()
{
    ParseSwitches();
    return int(m_switches.size());
}

QString CPathName::GetSwitch(int index, bool nameWanted)
{
    ParseSwitches();
    if (index < 0) {
        // With no argument text, the text is rebuilt from the switches; each Format part starts
        // with a blank, so the leading one is trimmed.
        if (m_strArguments.isEmpty()) {
            QString rebuilt;
            for (const CPathSwitch& entry : std::as_const(m_switches))
                rebuilt += entry.Format();
            m_strArguments = LeftTrimmedBlanks(rebuilt);
        }
        return m_strArguments;
    }
    if (index >= m_switches.size())
        return {};
    return nameWanted ? m_switches.at(index).m_strName : m_switches.at(index).m_strValue;
}

QString CPathName::AddTrailingSlash(const QString& text)
{
    if (text.isEmpty() || text.endsWith(kSlash))
        return text;
    return text + kSlash;
}
