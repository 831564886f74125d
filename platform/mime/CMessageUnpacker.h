#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

typedef struct _GMimeStream GMimeStream;

// Turns a MIME message into a page a browser can show: the HTML body (or the text body as
// escaped HTML) written into a folder, with its "cid:" references pointing at the message's
// parts, which are written beside it under GUID names. The other parts are written there too,
// so that the preview can hand out a copy of an attachment. The message is outside input: it
// is read leniently, within limits on nesting and part count, and nothing it names becomes a
// path.
class CMessageUnpacker
{
public:
    struct Attachment
    {
        QString Name; // as the message names it (may be empty); never used as a path
        QString Path; // the written part
        QString ContentType;
    };

    // Past these the rest of the message is not unpacked.
    static constexpr int kMaxDepth = 32;
    static constexpr int kMaxParts = 1000;

    // Unpacks the message into the folder, which must exist. A message without a body gives
    // an empty page; false when the page cannot be written.
    bool Unpack(const QByteArray& message, const QString& folder);
    // The same from a file; a large one is read as its parts are written out, never whole.
    bool UnpackFile(const QString& messagePath, const QString& folder);

    QString PagePath() const { return m_strPagePath; }
    const QList<Attachment>& Attachments() const { return m_attachments; }

    // Plain text as an HTML page that shows it literally, line breaks kept.
    static QString TextAsHtml(const QString& text);
    // "cid:" references of the page replaced by the addresses of the files the ids name
    // (keys: ContentIdKey of each id); unknown ids are left as they are.
    static QString ResolveContentIds(const QString& html, const QHash<QString, QString>& addresses);
    // A content id, or the text of a "cid:" reference, in the form both are compared in.
    static QString ContentIdKey(const QString& id);
    // The page's own preamble (no script, no remote content) put in front of the HTML, after
    // its document type declaration.
    static QString WithPagePreamble(const QString& html);

private:
    struct Walk;

    // message null: no message (an empty page).
    bool UnpackStream(GMimeStream* message, const QString& folder);
    static bool WritePage(const QString& path, const QString& page);
    static const QString& PagePreamble();
    // Where the preamble goes: after the document type declaration, else at the start.
    static qsizetype PreambleAt(const QString& html);

    QString m_strPagePath;
    QList<Attachment> m_attachments;
};
