/*
 * Routes the PDF code's user messages to CMessageBox with one Ok button. Error shows Critical,
 * Warning shows Warning, and any other icon shows Information.
 */
#include "PdfMessageBoxes.h"

#include "CMessageBox.h"
#include "UserMessage.h"

#include <QPointer>
#include <QWidget>

void InstallPdfMessageBoxes(QWidget* parent)
{
    // Guarded pointer: once the widget is destroyed, data() gives null and the boxes open without
    // a parent.
    QPointer<QWidget> owner(parent);
    SetUserMessageHandler([owner](const QString& text, UserMessageIcon icon) {
        const CMessageBox::Icon boxIcon = icon == UserMessageIcon::Error     ? CMessageBox::Icon::Critical
                                          : icon == UserMessageIcon::Warning ? CMessageBox::Icon::Warning
                                                                             : CMessageBox::Icon::Information;
        CMessageBox::Show(owner.data(), text, CMessageBox::Buttons::Ok, boxIcon);
    });
}
