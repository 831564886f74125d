/*
 * Reads attachment XML text by plain string scanning. SplitAngleElements cuts the text into
 * elements, ParseOpfAttributes pulls the OPF attributes of each element into parallel name and
 * value lists, and LookupAttributeValue fetches one value by name. Each value passes through
 * DecodeXmlText, which relies on ReferencedCharacter to turn a reference name into its character.
 */
#include "AttachmentListText.h"

#include <QStringView>

namespace {

// The character a reference names, or none (0) when it is not a valid one.
char32_t ReferencedCharacter(QStringView name)
{
    static const struct
    {
        const char* name;
        char16_t character;
    } kNamed[] = {{"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}};
    for (const auto& named : kNamed) {
        if (name == QLatin1StringView(named.name))
            return named.character;
    }
    // Anything other than the five names must be '#' followed by a number; '#' alone is too short.
    if (name.size() < 2 || name[0] != QLatin1Char('#'))
        return 0;
    const bool hex = name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X');
    bool ok = false;
    // For example '#x41' is read as hex 41 and '#65' as decimal 65, and both give 'A'.
    const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    // Zero, codes past the Unicode range and surrogate codes are rejected, so any nonzero result
    // is one valid code point.
    const bool valid = ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return valid ? char32_t(code) : 0;
}

} // namespace

QStringList SplitAngleElements(const QString& text)
{
    QStringList elements;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('<'), from);
        // A '<' without a later '>' ends the scan; text between elements is skipped.
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            return elements;
        elements << text.mid(open, close - open + 1);
        from = close + 1;
    }
}

void ParseOpfAttributes(const QString& element, QStringList& names, QStringList& values)
{
    static const QLatin1StringView kOpf("OPF");
    qsizetype nameStart = 0;
    for (qsizetype equals = element.indexOf(QLatin1Char('=')); equals >= 0;
         equals = element.indexOf(QLatin1Char('='), equals + 1)) {
        // An '=' not directly followed by a double quote is passed over, and the name keeps
        // running from nameStart.
        if (equals + 1 >= element.size() || element[equals + 1] != QLatin1Char('"'))
            continue;
        const qsizetype valueStart = equals + 2;
        const qsizetype valueEnd = element.indexOf(QLatin1Char('"'), valueStart);
        // An unclosed value ends parsing; the pairs found before it stay in the lists.
        if (valueEnd < 0)
            return;
        const QStringView namePart = QStringView(element).mid(nameStart, equals - nameStart);
        // The name is taken from its last 'OPF', so the element name and spaces before it fall
        // away: in '<messageAttachment OPFAttachmentName=' the name becomes 'OPFAttachmentName'.
        const qsizetype opf = namePart.lastIndexOf(kOpf);
        if (opf >= 0) {
            names << namePart.mid(opf).toString();
            values << DecodeXmlText(element.mid(valueStart, valueEnd - valueStart));
        }
        nameStart = valueEnd + 1;
        // The loop step then searches from after the closing quote, so an '=' inside a value never
        // starts a new attribute.
        equals = valueEnd;
    }
}

QString LookupAttributeValue(const QStringList& names, const QStringList& values, const QString& name)
{
    const qsizetype at = names.indexOf(name);
    return at < 0 ? QString() : values.value(at);
}

QString DecodeXmlText(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // Only an '&' looks for a semicolon; other characters are copied straight through.
        const qsizetype semicolon = text[i] == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), i + 1) : -1;
        // References are short; a far semicolon belongs to other text.
        const char32_t character = semicolon > i && semicolon - i <= 10
                                       ? ReferencedCharacter(QStringView(text).mid(i + 1, semicolon - i - 1))
                                       : 0;
        if (character == 0) {
            // An '&' that does not start a valid reference is copied as it is, and the scan moves
            // on by one character.
            out += text[i++];
            continue;
        }
        out += QString::fromUcs4(&character, 1);
        i = semicolon + 1;
    }
    return out;
}
