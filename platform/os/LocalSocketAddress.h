#pragma once

#include <QString>

// The address to listen on or connect to for the local socket file at `path`. A socket's path
// must fit the 108 bytes of sockaddr_un; our sockets live in the private temporary folder, whose
// path grows with $TMPDIR, so a longer path is reached through a descriptor of its folder
// ("/proc/self/fd/N/name"), which this process keeps open. Hand other processes the path, never
// the address: each one makes its own.
QString LocalSocketAddress(const QString& path);
