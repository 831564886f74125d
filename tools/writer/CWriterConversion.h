#pragma once

#include "CByteSource.h"
#include "WriterLinkProtocol.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class CWriterMessage;
class QIODevice;

// Converts the item handed over in a conversion folder (its conversion file) with its status record
// into one output file. A target is written whole or not at all: the bytes go to a part file
// beside it, renamed to the target's name only once all of them are on disk.
class CWriterConversion
{
public:
    // Larger conversion files are refused: an item of more than this is beyond what the formats
    // are meant for (an MSG file holds 2 GiB at most, mail programs refuse far smaller items), and
    // the store and the documents are built within this bound.
    static constexpr qint64 kMaxMessageFileSize = 512ll * 1024 * 1024;

    static bool IsConversionFormat(int format);

    // The conversion folder's message file: its bytes, or the file itself when it is large (read
    // as its parts are needed, never whole); false with a reason when it is missing, unreadable or
    // too large.
    static bool ReadMessageFile(const QString& conversionFolder, CByteSource& message, QString* reason);
    // Reads the message of the conversion folder; nil with a reason when it is missing, empty,
    // too large or not a MIME message.
    static std::unique_ptr<CWriterMessage> ReadMessage(const QString& conversionFolder, QString* reason);

    // The file's bytes in a conversion format; empty with a reason on failure.
    static QByteArray Render(int format, const CWriterMessage& message, const WriterLink::StatusRecord& status,
                             QString* reason);

    // Message and status file in, target file out; false with a reason, leaving no file named
    // as the target (an older one is replaced only on success).
    static bool Convert(const QString& conversionFolder, const QString& statusFile, const QString& targetPath,
                        int format, QString* reason);

    // An absolute path without "." or ".." levels: the file lies in the folder the path names,
    // never outside it.
    static bool IsPlainTargetPath(const QString& targetPath);
    static bool WriteWholeFile(const QString& targetPath, const QByteArray& bytes, QString* reason);
    // The same with the bytes `write` puts into the file as it goes.
    static bool WriteWholeFile(const QString& targetPath, const std::function<bool(QIODevice&)>& write,
                               QString* reason);

private:
    static bool PutInPlace(const QString& partPath, const QString& targetPath, QString* reason);
};
