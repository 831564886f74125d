#pragma once

#include "CWriterLinkTarget.h"

#include <QByteArray>
#include <QLocalSocket>
#include <QProcess>
#include <QString>

// The writer program beside olm-bench, driven over its socket with the link's frames: what
// olm-bench measures the writer road with.
class WriterProgramLink : public CWriterLinkTarget
{
public:
    ~WriterProgramLink() override;

    // Starts the writer program under a new title and connects; no store is opened.
    bool Launch();

    bool Start(const QString& destinationFolder, const QString& storeName, const QString& third, const QString& fourth,
               quint8 flag) override;
    bool SelectFolder(const QString& folderPath, int folderKind) override;
    bool SaveItem(const QString& conversionFolder, const QString& targetPath, int format) override;
    void CloseEngine() override;
    QString LastError() const override { return m_lastError; }

private:
    bool Command(quint32 number, const QByteArray& record);

    QProcess m_process;
    QLocalSocket m_socket;
    QByteArray m_buffer;
    QString m_lastError;
};
