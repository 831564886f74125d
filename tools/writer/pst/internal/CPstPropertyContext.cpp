/*
 * Collects a node's properties as encoded values keyed by tag, and writes them as a heap whose
 * user root is a BTH from 2-byte property ids to 6-byte records of type and reference. Write
 * decides for each value between inline 32-bit data, a heap allocation and a subnode. Subnode
 * numbers come from the caller's counter and are appended to the caller's list.
 */
#include "CPstPropertyContext.h"

#include "CPstBth.h"
#include "CPstHeap.h"
#include "PstBytes.h"
#include "PstFormat.h"

namespace {

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr qint64 kFileTimeEpochOffset = 116444736000000000LL;

QByteArray Raw32(quint32 value)
{
    QByteArray bytes;
    Pst::AppendU32(bytes, value);
    return bytes;
}

QByteArray Raw64(quint64 value)
{
    QByteArray bytes;
    Pst::AppendU64(bytes, value);
    return bytes;
}

} // namespace

qint64 CPstPropertyContext::ToFileTime(const QDateTime& value)
{
    // Milliseconds times 10000 give 100-ns units: the Unix epoch itself maps to
    // 116444736000000000.
    return value.toMSecsSinceEpoch() * 10000 + kFileTimeEpochOffset;
}

void CPstPropertyContext::SetLong(quint32 tag, qint32 value)
{
    m_values[tag] = Raw32(quint32(value));
}

void CPstPropertyContext::SetBool(quint32 tag, bool value)
{
    m_values[tag] = Raw32(value ? 1 : 0);
}

void CPstPropertyContext::SetTime(quint32 tag, const QDateTime& value)
{
    if (value.isValid())
        SetFileTime(tag, ToFileTime(value));
}

void CPstPropertyContext::SetFileTime(quint32 tag, qint64 fileTime)
{
    m_values[tag] = Raw64(quint64(fileTime));
}

void CPstPropertyContext::SetString(quint32 tag, const QString& value)
{
    if (value.isEmpty())
        return;
    m_values[tag] = QByteArray(reinterpret_cast<const char*>(value.utf16()), value.size() * 2);
}

void CPstPropertyContext::SetBinary(quint32 tag, const QByteArray& value)
{
    if (!value.isEmpty())
        m_values[tag] = value;
}

void CPstPropertyContext::SetBinary(quint32 tag, const CByteSource& value)
{
    if (!value.InFile()) {
        SetBinary(tag, value.Bytes());
        return;
    }
    if (value.IsEmpty())
        return;
    // An empty placeholder keeps the tag in m_values so Write visits it; m_files holds the data to
    // copy into a subnode.
    m_values[tag] = QByteArray();
    m_files[tag] = value;
}

void CPstPropertyContext::SetEmptyBinary(quint32 tag)
{
    // Unlike SetBinary, this keeps the empty value, which Write records with reference 0.
    m_values[tag] = QByteArray();
}

void CPstPropertyContext::SetObject(quint32 tag, quint32 subnodeNid, quint32 size)
{
    m_values[tag] = Raw32(subnodeNid) + Raw32(size);
}

void CPstPropertyContext::SetBinaryInNode(quint32 tag, const QByteArray& value)
{
    m_values[tag] = value;
    // Marked so that Write gives it a subnode even when it is empty or small.
    m_inNode.insert(tag);
}

bool CPstPropertyContext::Has(quint32 tag) const
{
    return m_values.count(tag) != 0;
}

quint64 CPstPropertyContext::Write(CPstFile& file, std::vector<PstSubnode>& subnodes, quint32& nextSubnodeIndex) const
{
    CPstHeap heap(Pst::kClientPropertyContext);
    CPstBth tree(2, 6);
    for (const auto& [tag, value] : m_values) {
        const quint16 type = Pst::TypeOfTag(tag);
        quint32 reference = 0;
        switch (type) {
        case Pst::PtShort:
        case Pst::PtLong:
        case Pst::PtBoolean:
            // SetLong and SetBool always store 4 bytes, so GetU32 can read the value directly into
            // the reference.
            reference = Pst::GetU32(value, 0);
            break;
        default:
            if (const auto inFile = m_files.find(tag); inFile != m_files.end()) {
                // Subnode nids take the caller's running index, so they stay unique among the
                // node's subnodes.
                reference = Pst::MakeNid(Pst::NidTypeLtp, nextSubnodeIndex++);
                subnodes.push_back(PstSubnode{reference, file.WriteData(inFile->second), 0});
            } else if (m_inNode.count(tag) == 0 && value.isEmpty()) {
                reference = 0;
            } else if (m_inNode.count(tag) == 0 && value.size() <= Pst::kMaxHeapAllocation) {
                reference = heap.Allocate(value);
            } else {
                reference = Pst::MakeNid(Pst::NidTypeLtp, nextSubnodeIndex++);
                subnodes.push_back(PstSubnode{reference, file.WriteData(value), 0});
            }
            break;
        }
        QByteArray record;
        Pst::AppendU16(record, type);
        Pst::AppendU32(record, reference);
        tree.Put(tag >> 16, record);
    }
    // The tree is synced into the same heap, and its root hid is set as the user root before the
    // heap is flushed.
    heap.SetUserRoot(tree.Sync(heap));
    return heap.Flush(file);
}
