#pragma once

#include "CByteSource.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What CEmlBuilder::BuildEml makes a message from. The attachment lists are read at the same
// index; AttachmentPaths gives the number of attachments.
struct CEmlBuildArgs
{
    QString Folder;   // receives the header file and the message
    QString BodyFile; // the body text
    QStringList ContentTypes;
    QStringList AttachmentNames;
    QStringList ContentIds; // an empty id falls back to the attachment's name
    QStringList AttachmentPaths;
    // True where the attachment's file holds only what could be read of data that is damaged in
    // the archive; a missing value is false.
    QList<bool> DamagedAttachments;
    QString DateText; // the item's time, "YYYY-MM-DD HH:MM:SS" in UTC; may be empty
    QString From;
    QString Subject;
    QString HeaderText; // MIME header text to start from; empty = an empty message

    bool PlainBody = false;   // the body file holds plain text; clear = HTML
    bool UnicodeBody = false; // a plain body file holds UTF-16LE; clear = 8-bit text
    bool StopOnAttachmentError = false;
    bool Readdress = false; // the last pass adds the builder's recipients and dates

    // Held in memory instead of in files. A body text, when set, is what a UTF-16 body file
    // would hold and BodyFile is not read. An attachment whose entry here is set is attached from
    // these bytes under the file name that its AttachmentPaths entry gives; one that is not set
    // (or has no entry) is read from its path.
    std::optional<QString> BodyText;
    // A large body's UTF-8 bytes in a file; when set it takes the place of BodyText.
    CByteSource BodyTextFile;
    QList<std::optional<QByteArray>> AttachmentData;
};
