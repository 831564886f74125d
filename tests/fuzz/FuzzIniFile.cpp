/*
 * Checks that a parsed settings file finds each of its sections and keys by its own name, both
 * after parsing the raw bytes and after a round trip through ToBytes. It also supplies seed inputs
 * with CRLF lines, odd spacing and brackets, Latin-1 and UTF-8 text.
 */
#include "FuzzIniFile.h"

#include "CIniFile.h"
#include "CIniKey.h"
#include "CIniSection.h"
#include "FuzzSeeds.h"

namespace {

bool NamesFindThemselves(const CIniFile& ini)
{
    QList<CIniKey*> keys;
    for (int i = 0; i < ini.SectionCount(); ++i) {
        const CIniSection* section = ini.SectionAt(i);
        // A lookup by name must return the very same object, so a name that resolves to an earlier
        // entry fails.
        if (ini.FindSection(section->Name()) != section)
            return false;
        section->GetKeys(keys);
        for (const CIniKey* key : keys) {
            if (section->FindKey(key->Name()) != key)
                return false;
        }
    }
    return true;
}

} // namespace

bool FuzzIniFile(const QByteArray& input)
{
    CIniFile ini;
    ini.Parse(input);
    if (!NamesFindThemselves(ini))
        return false;
    CIniFile again;
    again.Parse(ini.ToBytes());
    return NamesFindThemselves(again);
}

QList<FuzzInput> IniFileSeeds()
{
    return {
        {QStringLiteral("settings"),
         "[Ostrel_PS_Printer]\r\nGsPath=/usr/bin/gs\r\nGsLib=-I\"/usr/share/ghostscript/10.00.0/lib\";\r\n"},
        {QStringLiteral("edge-lines"),
         "x=1\n[ Printer ]\nPath = C:\\gs\n;note\n; a=b\n[abc\n[a=b\n=v\n[printer]\nPATH=2\n"},
        {QStringLiteral("latin1"), "[S]\r\nk=caf\xe9\r\n"},
        {QStringLiteral("utf8"), "[Sección]\nclé=世界\n"},
    };
}
