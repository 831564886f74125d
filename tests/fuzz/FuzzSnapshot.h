#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct FuzzInput;

// The bytes as a recovery snapshot: parsed, and read and checked as a file when the temporary
// folder it names lies inside `folder` (a snapshot may name any folder, and the check makes it;
// the fuzzer must not make folders elsewhere). False when the run left a file behind.
bool FuzzSnapshotFile(const QByteArray& input, const QString& folder);

QList<FuzzInput> SnapshotSeeds();
