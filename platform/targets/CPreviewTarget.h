#pragma once

#include <QString>
#include <QStringList>

// The item preview as the engine fills it while it opens an item: the message page, the
// attachment names, the header recipients and, for calendar events, tasks and notes, a details
// text and a plain text in place of the body. The application implements it over its preview
// view; tests and benchmarks use an in-memory preview.
class CPreviewTarget
{
public:
    virtual ~CPreviewTarget() = default;

    // Shows a page (a built message, or a status page) in the body.
    virtual void ShowPage(const QString& path) = 0;
    // Replaces the attachment list by the names, in the order given; the names that are also in
    // `damaged` (once for each time they are there) name attachments whose data is damaged in
    // the archive and holds only what could be read.
    virtual void SetAttachmentList(const QStringList& names, const QStringList& damaged = {}) = 0;
    virtual void SetRecipients(const QString& to, const QString& cc, const QString& bcc) = 0;
    // The keys of the item being previewed, handed to the preview before the request: the
    // row's date text, and for calendar events the event's UUID.
    virtual QString GetItemKey() const = 0;
    virtual QString GetItemKey2() const = 0;
    // The text of the details box beside the body.
    virtual void SetDetailsText(const QString& text) = 0;
    // Shows a plain text in place of the body.
    virtual void ShowItemText(const QString& text) = 0;
};
