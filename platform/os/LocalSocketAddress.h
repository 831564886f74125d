#pragma once

#include <QString>

// The address to listen on or connect to for the local socket file at `path`. A socket's path
// must fit sockaddr_un, and less than its 108 bytes: our sockets live in the private temporary
// folder, whose path grows with $TMPDIR, so a path that does not fit is reached through a
// descriptor of its folder ("/proc/self/fd/N/name"), which this process keeps open. Hand other
// processes the path, never the address: each one makes its own.
QString LocalSocketAddress(const QString& path);
