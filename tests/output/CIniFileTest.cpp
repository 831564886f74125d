/*
 * Tests the INI reader and writer. It covers the parsing rules through a table of cases, lookups
 * that ignore case and surrounding white space, saving CRLF lines in UTF-8 while still reading
 * Latin-1 files, refusing to write a file opened read only, keeping the old file when a write
 * fails, and reporting a missing file. Dump flattens a parsed file into one line, so each parse
 * case compares a single string.
 */
#include "CIniFile.h"
#include "CIniKey.h"
#include "CIniSection.h"
#include "PdfTestSupport.h"

#include <QFile>

namespace {

// Sections and keys as one line: [A]x=1,y=2 [B]
QString Dump(const CIniFile& ini)
{
    QStringList sections;
    QList<CIniKey*> keys;
    for (int i = 0; i < ini.SectionCount(); ++i) {
        const CIniSection* section = ini.SectionAt(i);
        section->GetKeys(keys);
        QStringList pairs;
        for (const CIniKey* key : keys)
            pairs.append(key->Name() + QLatin1Char('=') + key->Value());
        sections.append(QLatin1Char('[') + section->Name() + QLatin1Char(']') + pairs.join(QLatin1Char(',')));
    }
    return sections.join(QLatin1Char(' '));
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // An ASSERT inside this void helper only returns from the helper; the test itself goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct ParseCase
{
    const char* name;
    const char* text;
    const char* sections;
};

// Fails every write after half of the text, as a full disk would.
class CFailingIniFile : public CIniFile
{
protected:
    // Writes half the bytes, for example 2 of 4, then reports failure, so the save sees a partly
    // written file.
    bool WriteBytes(QIODevice& device, const QByteArray& bytes) override
    {
        device.write(bytes.left(bytes.size() / 2));
        return false;
    }
};

using IniFileTest = PdfTest;

} // namespace

TEST_F(IniFileTest, ParsesLinesAsTheFormatSays)
{
    // Keys keep the position of their first appearance: "x=1, z=3, x=2" dumps as x=2,z=3. Section
    // names are trimmed, but the part of a value after = is not.
    const ParseCase cases[] = {
        {"names are trimmed, the blank after = stays", "[ Printer ]\r\nPath = C:\\gs\r\n", "[Printer]Path= C:\\gs"},
        {"sections meet ignoring case", "[A]\nx=1\n[a]\ny=2\n", "[A]x=1,y=2"},
        {"a repeated key keeps its place, takes the last value", "[A]\nx=1\nz=3\nx=2\n", "[A]x=2,z=3"},
        {"a comment line is ignored", "[A]\n;note\n", "[A]"},
        {"a semicolon line with = is a key", "[A]\n; a=b\n", "[A]; a=b"},
        {"an unclosed header is ignored", "[A]\n[abc\n", "[A]"},
        {"an unclosed header with = is a key", "[A]\n[a=b\n", "[A][a=b"},
        {"= first is ignored", "[A]\n=v\n", "[A]"},
        {"a key before any section is skipped", "x=1\n[A]\ny=2\n", "[A]y=2"},
        {"empty and blank lines are skipped", "\r\n   \r\n[A]\r\n\r\nx=\r\n", "[A]x="},
        {"a value keeps further = signs", "[A]\nk=a=b\n", "[A]k=a=b"},
        {"empty brackets name an empty section", "[]\nx=1\n", "[]x=1"},
        {"no final line end", "[A]\nx=1", "[A]x=1"},
    };
    for (const ParseCase& c : cases) {
        CIniFile ini;
        // A fresh CIniFile per case keeps sections from one case out of the next.
        ini.Parse(QByteArray(c.text));
        EXPECT_EQ(Dump(ini), QString::fromUtf8(c.sections)) << c.name;
    }
}

TEST_F(IniFileTest, LookupsIgnoreCaseAndWhiteSpace)
{
    CIniFile ini;
    ini.Parse("[Printer]\nGsPath=/usr/bin/gs\n");
    // The lookup name carries spaces and a different case and is still found.
    ASSERT_NE(ini.FindSection(QStringLiteral(" printer ")), nullptr);
    EXPECT_EQ(ini.FindSection(QStringLiteral("printer"))->GetValue(QStringLiteral("GSPATH")),
              QStringLiteral("/usr/bin/gs"));
    EXPECT_EQ(ini.FindSection(QStringLiteral("printer"))->GetValue(QStringLiteral("missing")), QString());
    EXPECT_EQ(ini.FindSection(QStringLiteral("other")), nullptr);
    CIniSection* section = ini.FindSection(QStringLiteral("printer"));
    // A rename that only changes case returns false, for a section and for a key alike.
    EXPECT_FALSE(section->SetName(QStringLiteral("PRINTER")));
    EXPECT_FALSE(section->FindKey(QStringLiteral("gspath"))->SetName(QStringLiteral("GsPath")));
}

TEST_F(IniFileTest, SavesCrLfLinesInUtf8AndReadsLatin1Files)
{
    const QString path = Base() + QLatin1String("/cfg");
    CIniFile ini;
    ASSERT_TRUE(ini.Create(path));
    ini.GetOrAddSection(QStringLiteral("First"));
    CIniSection* second = ini.GetOrAddSection(QStringLiteral("Second"));
    // Characters outside Latin-1 show that the save writes UTF-8.
    second->GetOrAddKey(QStringLiteral("GsPath"))->SetValue(QStringLiteral("/opt/gs/Ünïcode/世界/gs"));
    second->GetOrAddKey(QStringLiteral("GsLib"))->SetValue(QStringLiteral("-I\"a\";"));
    ASSERT_TRUE(ini.Save());
    // Sections and keys are written in the order they were added, each line ending in CRLF,
    // including a section with no keys.
    EXPECT_EQ(ReadAll(path),
              QStringLiteral("[First]\r\n[Second]\r\nGsPath=/opt/gs/Ünïcode/世界/gs\r\nGsLib=-I\"a\";\r\n").toUtf8());

    CIniFile again;
    ASSERT_TRUE(again.OpenRead(path));
    EXPECT_EQ(again.FindSection(QStringLiteral("second"))->GetValue(QStringLiteral("GsPath")),
              QStringLiteral("/opt/gs/Ünïcode/世界/gs"));

    // A file written one byte per character by an older program.
    WriteAll(path, QByteArray("[S]\r\nk=caf\xe9\r\n"));
    ASSERT_TRUE(again.OpenRead(path));
    // The byte \xe9 is not valid UTF-8 on its own, so the file is read as Latin-1 and gives é.
    EXPECT_EQ(again.FindSection(QStringLiteral("S"))->GetValue(QStringLiteral("k")), QStringLiteral("café"));
}

TEST_F(IniFileTest, ReadOnlyFilesAreNeverWritten)
{
    const QString path = Base() + QLatin1String("/cfg");
    WriteAll(path, "[A]\nx=1\n");
    CIniFile ini;
    ASSERT_TRUE(ini.OpenRead(path));
    ini.FindSection(QStringLiteral("A"))->GetOrAddKey(QStringLiteral("y"))->SetValue(QStringLiteral("2"));
    // A file opened with OpenRead refuses Save and keeps its bytes unchanged.
    EXPECT_FALSE(ini.Save());
    EXPECT_EQ(ReadAll(path), QByteArray("[A]\nx=1\n"));

    CIniFile writable;
    ASSERT_TRUE(writable.OpenReadWrite(path));
    writable.FindSection(QStringLiteral("A"))->GetOrAddKey(QStringLiteral("y"))->SetValue(QStringLiteral("2"));
    ASSERT_TRUE(writable.Save());
    // A save rewrites the whole file, so the original LF line ends come back as CRLF.
    EXPECT_EQ(ReadAll(path), QByteArray("[A]\r\nx=1\r\ny=2\r\n"));
}

TEST_F(IniFileTest, AFailedSaveKeepsTheOldFile)
{
    const QString path = Base() + QLatin1String("/cfg");
    WriteAll(path, "[A]\r\nx=1\r\n");
    CFailingIniFile ini;
    ASSERT_TRUE(ini.OpenReadWrite(path));
    // A long value makes the half-written data large, which the failed save must not leave behind.
    ini.GetOrAddSection(QStringLiteral("B"))->GetOrAddKey(QStringLiteral("long"))->SetValue(QString(4000, u'v'));
    EXPECT_FALSE(ini.Save());
    EXPECT_EQ(ReadAll(path), QByteArray("[A]\r\nx=1\r\n"));
    // The folder holds only cfg afterwards, so nothing the failed save wrote is left next to it.
    EXPECT_EQ(QDir(Base()).entryList(QDir::Files), QStringList{QStringLiteral("cfg")});
}

TEST_F(IniFileTest, AMissingFileIsReportedAndLeavesTheObjectClosed)
{
    CIniFile ini;
    EXPECT_FALSE(ini.OpenRead(Base() + QLatin1String("/none")));
    EXPECT_FALSE(ini.IsOpen());
    EXPECT_EQ(ini.SectionCount(), 0);
    // A missing file produces exactly one message, the class's missing-file text.
    EXPECT_EQ(Messages(), QStringList{QString::fromLatin1(CIniFile::kMissingFileText)});
    EXPECT_FALSE(ini.Create(Base() + QLatin1String("/no/such/folder/cfg")));
    // Create in a folder that does not exist fails without adding a second message.
    EXPECT_EQ(Messages().size(), 1);
}
