#pragma once

#include "CByteSource.h"
#include "CPstFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <map>
#include <set>
#include <vector>

// The properties of one object (store, folder, message, attachment), written as a property
// context: a B-tree on a heap from property id to value; values too big for the heap go to
// subnodes of the object's node.
class CPstPropertyContext
{
public:
    void SetLong(quint32 tag, qint32 value);
    void SetBool(quint32 tag, bool value);
    void SetTime(quint32 tag, const QDateTime& value);
    void SetFileTime(quint32 tag, qint64 fileTime);
    // Empty texts and binaries are left out.
    void SetString(quint32 tag, const QString& value);
    void SetBinary(quint32 tag, const QByteArray& value);
    // The same for bytes that may lie in a file: they go from it into their node when written.
    void SetBinary(quint32 tag, const CByteSource& value);
    // An empty binary kept as a property (a heap reference of 0).
    void SetEmptyBinary(quint32 tag);
    // A binary kept in a node of its own whatever its size, an empty one too.
    void SetBinaryInNode(quint32 tag, const QByteArray& value);
    // An embedded object: the subnode that holds it and its size.
    void SetObject(quint32 tag, quint32 subnodeNid, quint32 size);
    bool Has(quint32 tag) const;
    // The values in raw form, as table rows take them.
    const std::map<quint32, QByteArray>& Values() const { return m_values; }

    // subnodes receives the nodes made for large values; nextSubnodeIndex numbers them.
    quint64 Write(CPstFile& file, std::vector<PstSubnode>& subnodes, quint32& nextSubnodeIndex) const;

    static qint64 ToFileTime(const QDateTime& value);

private:
    std::map<quint32, QByteArray> m_values; // by tag, in raw little-endian form
    std::set<quint32> m_inNode;
    std::map<quint32, CByteSource> m_files; // binaries in files, by tag (m_values holds none)
};
