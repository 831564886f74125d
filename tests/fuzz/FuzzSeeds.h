#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The seed inputs of the fuzz targets, made by the fixture builder: an archive of every
// fixture variant, and item files of every kind (for the item-to-message target with the
// mail's attachments, as FuzzItemToMessage takes them).
struct FuzzInput
{
    QString name;
    QByteArray bytes;
};

QList<FuzzInput> OpenArchiveSeeds();
QList<FuzzInput> ItemReaderSeeds();
QList<FuzzInput> ItemToMessageSeeds();
// Messages as the preview unpacks them: built ones and raw sources of several shapes.
QList<FuzzInput> UnpackMessageSeeds();
QList<FuzzInput> WriterFramesSeeds();
// Messages as the engine builds them for an export, with their status files.
QList<FuzzInput> WriterInputSeeds();
