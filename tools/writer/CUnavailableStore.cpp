/*
 * Every store command fails at once, writing the shared Reason() text whenever the caller passes
 * somewhere to put it.
 */
#include "CUnavailableStore.h"

namespace {

bool Unavailable(QString* reason)
{
    if (reason)
        *reason = CUnavailableStore::Reason();
    return false;
}

} // namespace

bool CUnavailableStore::OpenStore(const QString&, const QString&, const QString&, const QString&, quint8,
                                  QString* reason)
{
    return Unavailable(reason);
}

bool CUnavailableStore::SelectFolder(const QString&, int, QString* reason)
{
    return Unavailable(reason);
}

bool CUnavailableStore::SaveItem(const CWriterMessage&, const CWriterStatus&, QString* reason)
{
    return Unavailable(reason);
}
