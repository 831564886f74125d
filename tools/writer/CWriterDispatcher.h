#pragma once

#include "WriterResult.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class CWriterStore;

// The writer's side of the link without the socket: one received frame in, the frames to send
// back out (replies first, then exactly one answer for a command; nothing for the close frame).
class CWriterDispatcher
{
public:
    // statusFolder: where the viewer writes the status file of each item.
    CWriterDispatcher(std::unique_ptr<CWriterStore> store, const QString& statusFolder);
    ~CWriterDispatcher();

    QList<QByteArray> Handle(quint32 number, const QByteArray& payload);

    // The close frame came, or the connection ended (Finish): the store is closed.
    bool Finished() const { return m_finished; }
    void Finish();

private:
    WriterResult Command(quint32 number, const QByteArray& payload, QList<QByteArray>& replies);
    WriterResult OpenStore(const QByteArray& record);
    WriterResult SelectFolder(const QByteArray& record);
    WriterResult SaveItem(const QByteArray& record, QList<QByteArray>& replies);
    WriterResult StoreItem(const QString& conversionFolder, QList<QByteArray>& replies);

    std::unique_ptr<CWriterStore> m_store;
    QString m_statusFile;
    bool m_finished = false;
};
