/*
 * Turns an HTML body into plain text in one pass over its characters. Everything from '<' to the
 * next '>' is a tag, named by TagName. The content of head, script, style and title is dropped,
 * block tags, br and li break lines, and table cells end with a tab. Entities are decoded through
 * DecodeEntity and its named table. Outside pre, runs of white space shrink to one space; lines
 * end in CR LF and the result is trimmed.
 */
#include "HtmlToText.h"

#include <QHash>

namespace {

const QHash<QString, QChar>& NamedEntities()
{
    // Only these names are decoded, and case-sensitively: "&AMP;" or "&hearts;" stays as written.
    static const QHash<QString, QChar> entities = {
        {QStringLiteral("amp"), QLatin1Char('&')},   {QStringLiteral("lt"), QLatin1Char('<')},
        {QStringLiteral("gt"), QLatin1Char('>')},    {QStringLiteral("quot"), QLatin1Char('"')},
        {QStringLiteral("apos"), QLatin1Char('\'')}, {QStringLiteral("nbsp"), QChar(0x00A0)},
        {QStringLiteral("copy"), QChar(0x00A9)},     {QStringLiteral("reg"), QChar(0x00AE)},
        {QStringLiteral("euro"), QChar(0x20AC)},     {QStringLiteral("ndash"), QChar(0x2013)},
        {QStringLiteral("mdash"), QChar(0x2014)},    {QStringLiteral("hellip"), QChar(0x2026)},
        {QStringLiteral("laquo"), QChar(0x00AB)},    {QStringLiteral("raquo"), QChar(0x00BB)},
        {QStringLiteral("lsquo"), QChar(0x2018)},    {QStringLiteral("rsquo"), QChar(0x2019)},
        {QStringLiteral("ldquo"), QChar(0x201C)},    {QStringLiteral("rdquo"), QChar(0x201D)},
        {QStringLiteral("bull"), QChar(0x2022)},     {QStringLiteral("middot"), QChar(0x00B7)},
    };
    return entities;
}

// Decodes the entity starting at text[at] ('&'); returns the characters consumed (0: none).
int DecodeEntity(const QString& text, qsizetype at, QString& out)
{
    const qsizetype end = text.indexOf(QLatin1Char(';'), at);
    // A ';' more than twelve characters away means this '&' starts no entity and is kept as text.
    if (end < 0 || end - at > 12)
        return 0;
    const QString name = text.mid(at + 1, end - at - 1);
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        // "&#x41;" reads 0x41 and "&#65;" reads 65, both 'A'; the return value consumes the whole
        // reference, here 6 and 5 characters.
        const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                    : name.mid(1).toUInt(&ok, 10);
        // Zero, values past the Unicode range and surrogate halves are left undecoded.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return 0;
        const char32_t unit = code;
        // fromUcs4 gives a surrogate pair for code points above 0xFFFF.
        out += QString::fromUcs4(&unit, 1);
        return int(end - at + 1);
    }
    const auto it = NamedEntities().constFind(name);
    if (it == NamedEntities().constEnd())
        return 0;
    out += it.value();
    return int(end - at + 1);
}

QString TagName(const QString& tag)
{
    qsizetype i = tag.startsWith(QLatin1Char('/')) ? 1 : 0;
    QString name;
    // Collects letters and digits up to the first other character: "/DIV class=x" gives "div",
    // "br/" gives "br", and "!--" gives an empty name.
    for (; i < tag.size() && (tag[i].isLetterOrNumber()); ++i)
        name += tag[i].toLower();
    return name;
}

bool IsBlock(const QString& name)
{
    static const QStringList blocks = {QStringLiteral("p"),     QStringLiteral("div"),        QStringLiteral("tr"),
                                       QStringLiteral("h1"),    QStringLiteral("h2"),         QStringLiteral("h3"),
                                       QStringLiteral("h4"),    QStringLiteral("h5"),         QStringLiteral("h6"),
                                       QStringLiteral("table"), QStringLiteral("blockquote"), QStringLiteral("pre"),
                                       QStringLiteral("ul"),    QStringLiteral("ol"),         QStringLiteral("hr")};
    return blocks.contains(name);
}

void EndLine(QString& out)
{
    // Breaks only when text is pending on the current line, so several block tags in a row leave
    // one line end and none leads the output.
    if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
        out += QLatin1String("\r\n");
}

} // namespace

QString HtmlToText(const QString& html)
{
    QString out;
    QString skipUntil; // the closing tag that ends a left-out element
    // Starts true so that white space before the first text is dropped.
    bool lastWasSpace = true;
    bool inPre = false;
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html[i];
        if (c == QLatin1Char('<')) {
            const qsizetype end = html.indexOf(QLatin1Char('>'), i);
            // A '<' with no later '>' ends the conversion; the rest of the input is left out.
            if (end < 0)
                break;
            const QString tag = html.mid(i + 1, end - i - 1);
            const QString name = TagName(tag);
            const bool closing = tag.startsWith(QLatin1Char('/'));
            i = end;
            // Inside a left-out element every tag is passed over until its own closing tag, so a
            // title inside head ends only with the head.
            if (!skipUntil.isEmpty()) {
                if (closing && name == skipUntil)
                    skipUntil.clear();
                continue;
            }
            if (!closing && (name == QLatin1String("head") || name == QLatin1String("script") ||
                             name == QLatin1String("style") || name == QLatin1String("title"))) {
                skipUntil = name;
                continue;
            }
            // pre also counts as a block below, so it starts its own line as well as switching
            // white space to kept.
            if (name == QLatin1String("pre"))
                inPre = !closing;
            if (name == QLatin1String("br")) {
                // Unlike EndLine, this always adds a line end, so two br tags give an empty line.
                out += QLatin1String("\r\n");
                lastWasSpace = true;
            } else if (name == QLatin1String("li") && !closing) {
                EndLine(out);
                out += QLatin1String("* ");
                lastWasSpace = true;
            } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
                // Only the closing cell tag adds the tab, so the cells of a row come out
                // tab-separated while tr breaks the line.
                if (closing)
                    out += QLatin1Char('\t');
            } else if (IsBlock(name)) {
                EndLine(out);
                lastWasSpace = true;
            }
            continue;
        }
        if (!skipUntil.isEmpty())
            continue;
        if (c == QLatin1Char('&')) {
            const int used = DecodeEntity(html, i, out);
            // A '&' that names no entity falls through and is written as a literal character.
            if (used > 0) {
                i += used - 1;
                lastWasSpace = false;
                continue;
            }
        }
        // Any run of white space, line ends included, becomes one space: "a \n  b" gives "a b".
        if (!inPre && c.isSpace()) {
            if (!lastWasSpace)
                out += QLatin1Char(' ');
            lastWasSpace = true;
            continue;
        }
        if (inPre && c == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
            continue;
        }
        out += c;
        lastWasSpace = false;
    }
    // Drops leading and trailing white space, such as the line end after a last block or a
    // trailing tab.
    return out.trimmed();
}
