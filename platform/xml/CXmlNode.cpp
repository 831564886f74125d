/*
 * Implements the reads of a node handle over pugixml: tag, decoded text, serialisation back to
 * markup and indexed access to child elements. Only element, text and CDATA children count, and
 * every other node type is skipped. Child keeps a cursor inside the handle, mutable so that const
 * calls can update it, which makes walking indexes in increasing order cheap.
 */
#include "CXmlNode.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsText(const pugi::xml_node& node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Escapes &, < and > everywhere and the double quote only in attributes, which Serialise always
// wraps in double quotes. Single quotes and all other bytes pass through unchanged.
void AppendEscaped(QByteArray& out, const char* text, bool inAttribute)
{
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += inAttribute ? "&quot;" : "\"";
            break;
        default:
            out += *p;
        }
    }
}

// Depth is bounded by the document's depth cap, so recursion stays shallow.
void Serialise(const pugi::xml_node& node, QByteArray& out)
{
    if (IsText(node)) {
        // CDATA is written raw between its markers, so its contents need no escaping.
        if (node.type() == pugi::node_cdata) {
            out += "<![CDATA[";
            out += node.value();
            out += "]]>";
        } else {
            AppendEscaped(out, node.value(), false);
        }
        return;
    }
    if (node.type() != pugi::node_element) {
        return;
    }
    out += '<';
    out += node.name();
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        out += ' ';
        out += attribute.name();
        out += "=\"";
        AppendEscaped(out, attribute.value(), true);
        out += '"';
    }
    // An element with no children, or with only comments and processing instructions, is written
    // self-closed, for example <a/>.
    const bool hasInner = std::any_of(node.begin(), node.end(), [](const pugi::xml_node& child) {
        return IsText(child) || child.type() == pugi::node_element;
    });
    if (!hasInner) {
        out += "/>";
        return;
    }
    out += '>';
    for (const pugi::xml_node& child : node.children()) {
        Serialise(child, out);
    }
    out += "</";
    out += node.name();
    out += '>';
}

pugi::xml_node NextElement(pugi::xml_node node)
{
    while (node && node.type() != pugi::node_element) {
        node = node.next_sibling();
    }
    return node;
}

} // namespace

QString CXmlNode::Tag() const
{
    return m_node ? QString::fromUtf8(pugi::xml_node(m_node).name()) : QString();
}

QString CXmlNode::Content() const
{
    return QString::fromUtf8(ContentBytes());
}

QByteArray CXmlNode::ContentBytes() const
{
    const pugi::xml_node node(m_node);
    // Example: the children "x", <b/> and "y" give "xy", while a single text child is returned
    // without copying.
    const char* single = nullptr;
    QByteArray joined;
    int textCount = 0;
    bool hasElements = false;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_element) {
            hasElements = true;
        } else if (IsText(child)) {
            if (textCount++ == 0) {
                single = child.value();
            } else {
                // The first text is copied into joined only once a second text appears.
                if (textCount == 2) {
                    joined = single;
                }
                joined += child.value();
            }
        }
    }
    if (textCount == 0) {
        return {};
    }
    const QByteArray text = textCount == 1 ? QByteArray::fromRawData(single, qsizetype(std::strlen(single))) : joined;
    // Blank-only text counts as layout only beside child elements, and an element whose whole text
    // is blanks keeps it.
    if (hasElements && std::all_of(text.begin(), text.end(), IsBlank)) {
        return {};
    }
    return text;
}

QString CXmlNode::XmlText() const
{
    if (!m_node) {
        return {};
    }
    QByteArray out;
    Serialise(pugi::xml_node(m_node), out);
    return QString::fromUtf8(out);
}

int CXmlNode::ChildCount() const
{
    int count = 0;
    // Counts by walking every child, so each call costs one step per child, and a null handle
    // gives 0.
    for (const pugi::xml_node& child : pugi::xml_node(m_node).children()) {
        count += child.type() == pugi::node_element ? 1 : 0;
    }
    return count;
}

CXmlNode CXmlNode::Child(int index) const
{
    if (!m_node || index < 0) {
        return {};
    }
    pugi::xml_node child;
    int at = 0;
    // The cursor is reused only for an index at or past it, and going backwards restarts from the
    // first child. Example: Child(3) right after Child(2) takes one step.
    if (m_cursorNode && index >= m_cursorIndex) {
        child = pugi::xml_node(m_cursorNode);
        at = m_cursorIndex;
    } else {
        child = NextElement(pugi::xml_node(m_node).first_child());
    }
    for (; child && at < index; ++at) {
        child = NextElement(child.next_sibling());
    }
    // An index past the last child runs off the end and gives a null handle, leaving the cursor
    // unchanged.
    if (!child) {
        return {};
    }
    m_cursorNode = child.internal_object();
    m_cursorIndex = index;
    return CXmlNode(child.internal_object());
}
