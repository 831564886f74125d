#pragma once

#include <QListWidget>

// The names of an item's attachments with their file-type icons, side by side. A double-click
// asks for the attachment to be opened; other clicks do nothing.
class CAttachmentListCtrl : public QListWidget
{
    Q_OBJECT

public:
    // The name as the item gave it, before a missing extension was added.
    static constexpr int kGivenNameRole = Qt::UserRole + 1;
    // The whole name with its extension; the list shows as much of it as fits (ShownText).
    static constexpr int kShownNameRole = Qt::UserRole + 2;

    explicit CAttachmentListCtrl(QWidget* parent = nullptr);

    // Inserts the name at the front, with the icon of its file type. A damaged attachment is
    // marked as such in its text, colour and tip.
    void InsertName(const QString& shownName, const QString& givenName, int iconIndex, bool damaged = false);

Q_SIGNALS:
    void OpenRequested(const QString& givenName, const QString& shownName);
};
