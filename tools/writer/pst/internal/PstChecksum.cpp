#include "PstChecksum.h"

#include <zlib.h>

namespace Pst {

quint32 ComputeCrc(QByteArrayView data)
{
    // zlib answers 0 for no buffer whatever the start value; the sum of no bytes is 0.
    if (data.isEmpty())
        return 0;
    // zlib inverts before and after; starting it from all ones cancels the first inversion.
    const uLong crc = crc32_z(0xFFFFFFFFUL, reinterpret_cast<const Bytef*>(data.data()), size_t(data.size()));
    return quint32(crc ^ 0xFFFFFFFFUL);
}

quint16 ComputeSignature(quint64 offset, quint64 bid)
{
    offset ^= bid;
    return quint16(quint16(offset >> 16) ^ quint16(offset));
}

} // namespace Pst
