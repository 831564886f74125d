#pragma once

#include "EntryClassification.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// Classifies entry names from their raw header bytes, with the result ClassifyEntryName gives
// for the decoded name. An archive writes the entries of a message folder one after the other,
// each message followed by its attachments in the folder's attachment folder, so the last few
// folders of message entries are kept with their results: a name in one of them whose file name
// is plain ASCII (no "\", nothing of the layout's words) is filed like the others there without
// working through the path again. Any other name takes the whole way.
class CEntryClassifier
{
public:
    // `utf8`: the header's flags say the name is UTF-8, else it is one character per byte. The
    // name ends at its first zero byte. The result stays valid until the next call.
    const EntryClassification& Classify(QByteArrayView name, bool utf8);

private:
    // One folder of message entries: the raw bytes of the folder part of a name (with its last
    // "/"), that part's lower-cased text, and what is filed below it.
    struct KeptFolder
    {
        QByteArray bytes;
        bool utf8 = false;
        QString lowerText;
        EntryClassification result;
    };

    bool ClassifyInKeptFolder(QByteArrayView name, bool utf8);
    void KeepFolderOf(QByteArrayView name, bool utf8, const QString& decoded);

    EntryClassification m_result;
    const KeptFolder* m_resultFolder = nullptr; // the kept folder whose result m_result holds
    std::array<KeptFolder, 4> m_folders;
    size_t m_nextFolder = 0; // the kept folder replaced next
};
