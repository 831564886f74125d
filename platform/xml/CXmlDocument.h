#pragma once

#include "CXmlNode.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace pugi {
class xml_document;
}

// An XML document loaded from a file or from memory, read through CXmlNode handles.
// Item files come from untrusted archives, so loading is bounded: a size cap, a cap on the
// number of markup characters (which bounds the node count and so the memory), a cap on
// the nesting depth, and no entity other than the predefined ones and character references.
class CXmlDocument
{
public:
    struct Limits
    {
        qint64 maxBytes = 256LL * 1024 * 1024;
        qint64 maxMarkup = 8LL * 1024 * 1024;
        int maxDepth = 256;
    };

    CXmlDocument();
    ~CXmlDocument();

    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    void SetLimits(const Limits& limits) { m_limits = limits; }

    // True when the document loaded and has a root element. On failure the document is
    // empty and ErrorText says why.
    bool LoadFile(const QString& path);
    bool LoadText(QByteArray xml);

    CXmlNode Root() const;

    // The size of the loaded text in bytes.
    qint64 ByteCount() const { return m_buffer.size(); }

    QString ErrorText() const { return m_errorText; }

private:
    bool Parse();
    bool Fail(const QString& reason);
    bool DepthWithinLimit() const;

    Limits m_limits;
    QByteArray m_buffer; // parsed in place: the nodes point into it
    std::unique_ptr<pugi::xml_document> m_doc;
    QString m_errorText;
};
