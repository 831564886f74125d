#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class CIniSection;
class QIODevice;

// A small sections-and-keys settings file, parsed completely into memory when opened. Edits
// change the memory image; Save rewrites the whole file at once (a failed save keeps the old
// file). Written as UTF-8 with CR LF line ends; read as UTF-8, or Latin-1 when the bytes are
// not UTF-8.
class CIniFile
{
public:
    CIniFile();
    virtual ~CIniFile();
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    static constexpr char kMissingFileText[] = "Missing configuration setting file please re-install the software.";

    // Read-only: Save writes nothing. A failed open shows kMissingFileText.
    virtual bool OpenRead(const QString& path);
    virtual bool OpenReadWrite(const QString& path);
    // Creates the file (emptying an existing one); false when it cannot be made. Shows nothing.
    virtual bool Create(const QString& path);
    // Writes every section to the open file, or to `path` when given; false on failure.
    virtual bool Save(const QString& path = {});
    // Parses the text of a whole file into the sections.
    virtual void Parse(const QByteArray& bytes);
    virtual void Close();

    bool IsOpen() const { return m_bOpen; }
    bool IsReadOnly() const { return m_bReadOnly; }
    void FreeSections();

    // The first section whose name equals the trimmed name, ignoring case; null when none.
    CIniSection* FindSection(const QString& name) const;
    CIniSection* GetOrAddSection(const QString& name);
    int SectionCount() const { return int(m_sections.size()); }
    CIniSection* SectionAt(int index) const { return m_sections.at(std::size_t(index)).get(); }

    // The file's text as Save writes it.
    QByteArray ToBytes() const;

    bool m_bReadOnly = true;

protected:
    // Writes the bytes to the device that replaces the file; tests fail it part-way.
    virtual bool WriteBytes(QIODevice& device, const QByteArray& bytes);

private:
    bool OpenExisting(const QString& path, bool readOnly);

    std::vector<std::unique_ptr<CIniSection>> m_sections;
    QString m_strPath;
    bool m_bOpen = false;
};
