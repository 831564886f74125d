/*
 * Writes and reads little-endian integers in QByteArray buffers. Put writes at an offset into a
 * buffer the caller has already sized, Append grows the buffer, and Get reads; offset plus width
 * must lie within the buffer.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>

// Little-endian fields in byte buffers.
namespace Pst {

inline void PutU8(QByteArray& out, int offset, quint8 value)
{
    out[offset] = char(value);
}
inline void PutU16(QByteArray& out, int offset, quint16 value)
{
    qToLittleEndian(value, out.data() + offset);
}
inline void PutU32(QByteArray& out, int offset, quint32 value)
{
    qToLittleEndian(value, out.data() + offset);
}
inline void PutU64(QByteArray& out, int offset, quint64 value)
{
    qToLittleEndian(value, out.data() + offset);
}

// Append builds a record field by field in order, as the table description does.
inline void AppendU8(QByteArray& out, quint8 value)
{
    out.append(char(value));
}
inline void AppendU16(QByteArray& out, quint16 value)
{
    char b[2];
    qToLittleEndian(value, b);
    out.append(b, 2);
}
// For example, 0x12345678 appends the bytes 78 56 34 12.
inline void AppendU32(QByteArray& out, quint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    out.append(b, 4);
}
inline void AppendU64(QByteArray& out, quint64 value)
{
    char b[8];
    qToLittleEndian(value, b);
    out.append(b, 8);
}

inline quint16 GetU16(const QByteArray& in, int offset)
{
    return qFromLittleEndian<quint16>(in.constData() + offset);
}
inline quint32 GetU32(const QByteArray& in, int offset)
{
    return qFromLittleEndian<quint32>(in.constData() + offset);
}
inline quint64 GetU64(const QByteArray& in, int offset)
{
    return qFromLittleEndian<quint64>(in.constData() + offset);
}

} // namespace Pst
