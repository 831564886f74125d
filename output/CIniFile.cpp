/*
 * Loads a sections-and-keys settings file into CIniSection and CIniKey objects that this object
 * owns, and writes them back as one block of text. Each open or create first calls Close, which
 * drops any earlier content, and then fills the sections through Parse. Save turns the whole image
 * into bytes with ToBytes and replaces the file through QSaveFile. Lookups trim names and ignore
 * case, so duplicate sections or keys in a file merge into the first one seen.
 */
#include "CIniFile.h"

#include "CIniKey.h"
#include "CIniSection.h"
#include "PdfLogging.h"
#include "UserMessage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

QString DecodeText(const QByteArray& bytes)
{
    // A stateless decoder reports invalid UTF-8 through hasError, so any bytes that are not UTF-8
    // make the whole file fall back to Latin-1 rather than a mix of both.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Files written by older programs hold one byte per character.
    return QString::fromLatin1(bytes);
}

} // namespace

CIniFile::CIniFile() = default;

CIniFile::~CIniFile()
{
    Close();
}

bool CIniFile::OpenRead(const QString& path)
{
    return OpenExisting(path, true);
}

bool CIniFile::OpenReadWrite(const QString& path)
{
    return OpenExisting(path, false);
}

bool CIniFile::OpenExisting(const QString& path, bool readOnly)
{
    Close();
    // This is set before the open attempt, so it stays as asked even when opening fails; Close
    // never resets it.
    m_bReadOnly = readOnly;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcPdf) << "settings file" << path << "cannot be opened:" << file.errorString();
        ShowUserMessage(QString::fromLatin1(kMissingFileText), UserMessageIcon::Error);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ShowUserMessage(QString::fromLatin1(kMissingFileText), UserMessageIcon::Error);
        return false;
    }
    m_strPath = path;
    m_bOpen = true;
    Parse(bytes);
    return true;
}

bool CIniFile::Create(const QString& path)
{
    Close();
    QSaveFile file(path);
    // Committing with nothing written leaves an empty file, replacing one that already existed.
    if (!file.open(QIODevice::WriteOnly) || !file.commit()) {
        qCDebug(lcPdf) << "settings file" << path << "cannot be created:" << file.errorString();
        return false;
    }
    m_strPath = path;
    m_bOpen = true;
    m_bReadOnly = false;
    Parse({});
    return true;
}

void CIniFile::Parse(const QByteArray& bytes)
{
    FreeSections();
    CIniSection* current = nullptr;
    const QString text = DecodeText(bytes);
    for (QStringView rawLine : QStringView(text).split(u'\n')) {
        const QString line = rawLine.trimmed().toString();
        if (line.isEmpty())
            continue;
        // A header "[ Main ]" passes " Main " here, and SetName trims it to "Main"; a repeated
        // header in any case returns the existing section, so later keys join it.
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            current = GetOrAddSection(line.mid(1, line.size() - 2));
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Index 0 means an empty name (for example "=x") and -1 means there is no "="; both lines
        // are skipped.
        if (equals < 1)
            continue;
        // A key before the first section header has no section to go into.
        if (!current) {
            qCDebug(lcPdf) << "key line outside a section skipped";
            continue;
        }
        // For "Size = 10" the key is "Size" because SetName trims it, while the value " 10" keeps
        // its leading space since only the whole line was trimmed; a repeated key overwrites the
        // earlier value.
        if (CIniKey* key = current->GetOrAddKey(line.left(equals)))
            key->SetValue(line.mid(equals + 1));
    }
}

void CIniFile::Close()
{
    FreeSections();
    m_bOpen = false;
    m_strPath.clear();
}

void CIniFile::FreeSections()
{
    m_sections.clear();
}

CIniSection* CIniFile::FindSection(const QString& name) const
{
    const QString wanted = name.trimmed();
    for (const auto& section : m_sections) {
        if (section->m_strName.compare(wanted, Qt::CaseInsensitive) == 0)
            return section.get();
    }
    return nullptr;
}

CIniSection* CIniFile::GetOrAddSection(const QString& name)
{
    if (CIniSection* section = FindSection(name))
        return section;
    auto section = std::make_unique<CIniSection>(*this);
    if (!section->SetName(name))
        return nullptr;
    m_sections.push_back(std::move(section));
    return m_sections.back().get();
}

QByteArray CIniFile::ToBytes() const
{
    QString text;
    QList<CIniKey*> keys;
    for (const auto& section : m_sections) {
        text += QLatin1String("[") + section->m_strName + QLatin1String("]\r\n");
        section->GetKeys(keys);
        for (const CIniKey* key : keys)
            text += key->m_strName + QLatin1String("=") + key->m_strValue + QLatin1String("\r\n");
    }
    // Sections and keys come out in the order they were first added, each line ended by CR LF.
    return text.toUtf8();
}

bool CIniFile::Save(const QString& path)
{
    if (m_bReadOnly)
        return false;
    const QString target = path.isEmpty() ? m_strPath : path;
    if (target.isEmpty())
        return false;
    // The new text goes to a file beside the target and replaces it only when complete.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        qCDebug(lcPdf) << "settings file" << target << "cannot be written:" << file.errorString();
        return false;
    }
    if (!WriteBytes(file, ToBytes())) {
        // Discarding the temporary file leaves the target as it was.
        file.cancelWriting();
        qCDebug(lcPdf) << "settings file" << target << "write failed; the old file stays";
        return false;
    }
    return file.commit();
}

bool CIniFile::WriteBytes(QIODevice& device, const QByteArray& bytes)
{
    // A short write counts as failure, so Save cancels instead of committing part of the text.
    return device.write(bytes) == bytes.size();
}
