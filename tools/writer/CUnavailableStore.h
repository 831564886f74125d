#pragma once

#include "CWriterStore.h"

// The store of a build without PST output: every store command fails with one clear reason.
class CUnavailableStore : public CWriterStore
{
public:
    static QString Reason() { return QStringLiteral("PST output is not available in this build"); }

    bool OpenStore(const QString&, const QString&, const QString&, const QString&, quint8, QString* reason) override;
    bool SelectFolder(const QString&, int, QString* reason) override;
    bool SaveItem(const CWriterMessage&, const CWriterStatus&, QString* reason) override;
    qint64 Size() const override { return 0; }
    void Close() override {}
};
