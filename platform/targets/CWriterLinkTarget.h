#pragma once

#include <QString>

// The engine's side of the link to the writer program, which stores items into a PST file or
// converts them into MSG, TXT, RTF, DOC, HTML, MHTML and EML files. The real link (a local
// socket to the writer process) lives with the output writers; tests use a recording fake.
class CWriterLinkTarget
{
public:
    virtual ~CWriterLinkTarget() = default;

    // Starts a new writer process and opens the store in it; true when the writer accepted.
    virtual bool Start(const QString& destinationFolder, const QString& storeName, const QString& third,
                       const QString& fourth, quint8 flag) = 0;
    // Selects (making it when missing) the folder of the open store that items go into.
    virtual bool SelectFolder(const QString& folderPath, int folderKind) = 0;
    // Stores (empty target) or converts the item held in the conversion folder.
    virtual bool SaveItem(const QString& conversionFolder, const QString& targetPath, int format) = 0;
    // SaveItem in two halves, so that the caller can prepare the next item while the writer works
    // on this one: the command goes out (false when it cannot), and its answer is taken later.
    // Nothing else is sent before AwaitSaveItem, and the item's files stay as they are until then.
    virtual bool SendSaveItem(const QString& conversionFolder, const QString& targetPath, int format) = 0;
    virtual bool AwaitSaveItem() = 0;
    // Asks the writer to finish and end; later commands fail.
    virtual void CloseEngine() = 0;
    virtual QString LastError() const = 0;
    // The writer was started and is no longer running (it crashed or was ended): every later
    // command fails.
    virtual bool HasEnded() const = 0;
};
