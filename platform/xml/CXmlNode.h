#pragma once

#include <QByteArray>
#include <QString>

namespace pugi {
struct xml_node_struct;
}

// One element of a loaded XML document. A light handle: copies are cheap, a null handle
// answers every question with an empty result, and the handle is valid only while its
// document lives.
class CXmlNode
{
public:
    CXmlNode() = default;

    bool IsNull() const { return m_node == nullptr; }

    QString Tag() const;

    // The element's own text (its text and CDATA children, entities decoded). Text made of
    // blanks only beside child elements is layout, not content, and gives the empty text.
    QString Content() const;
    // The same text as UTF-8 bytes; a single text node's bytes are not copied: they are valid
    // only while the document lives.
    QByteArray ContentBytes() const;

    // The element serialised: tag, attributes in document order quoted with double quotes,
    // then its text and child elements.
    QString XmlText() const;

    // Child elements only; text, comments and processing instructions are not children.
    int ChildCount() const;

    // The child element at the index, or a null handle. Walking the children in order costs
    // one step per child.
    CXmlNode Child(int index) const;

private:
    friend class CXmlDocument;
    explicit CXmlNode(pugi::xml_node_struct* node) : m_node(node) {}

    pugi::xml_node_struct* m_node = nullptr;
    mutable pugi::xml_node_struct* m_cursorNode = nullptr;
    mutable int m_cursorIndex = -1;
};
