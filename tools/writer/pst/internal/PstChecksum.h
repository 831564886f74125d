#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace Pst {

// The store's CRC: the common CRC-32 table, started at 0 and not inverted at the end.
quint32 ComputeCrc(QByteArrayView data);

// The signature of a page or block, from where it lies and its id.
quint16 ComputeSignature(quint64 offset, quint64 bid);

} // namespace Pst
