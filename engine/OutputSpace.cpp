/*
 * Names a space shortage behind a failed write. It first looks in the failure text for the system
 * wording of ENOSPC, EDQUOT or, for a single output file, EFBIG. Failing that, it asks statvfs
 * whether the folder has any blocks left.
 */
#include "OutputSpace.h"

#include <QFile>

#include <cerrno>
#include <sys/statvfs.h>

namespace {

bool NamesError(const QString& failure, int error)
{
    // qt_error_string gives the system's wording for the code; any substring match counts.
    return failure.contains(qt_error_string(error));
}

QString Cause(const QString& what, const QString& folder)
{
    return folder.isEmpty() ? what : what + QStringLiteral(" (") + folder + QLatin1Char(')');
}

} // namespace

QString OutOfSpaceCause(const QString& failure, const QString& folder, bool singleFile)
{
    if (NamesError(failure, ENOSPC) || NamesError(failure, EDQUOT))
        return Cause(QStringLiteral("The disk is full"), folder);
    // One item too large for the disk stops only the file that all the others go into.
    if (singleFile && NamesError(failure, EFBIG))
        return Cause(QStringLiteral("A file grew larger than the disk allows"), folder);
    struct statvfs space = {};
    // f_bavail counts the blocks open to unprivileged users. An empty folder or a failed statvfs
    // leads to the empty result.
    if (!folder.isEmpty() && ::statvfs(QFile::encodeName(folder).constData(), &space) == 0 && space.f_bavail == 0)
        return Cause(QStringLiteral("The disk is full"), folder);
    return QString();
}
