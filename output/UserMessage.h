#pragma once

#include <QString>

#include <functional>

// Messages that the PDF output parts must show the user. These parts link QtCore only, so the
// application installs the handler that shows a message box; tests install a recorder. With no
// handler the text goes to the logging category only.
enum class UserMessageIcon
{
    Information,
    Warning,
    Error
};

using UserMessageHandler = std::function<void(const QString& text, UserMessageIcon icon)>;

void SetUserMessageHandler(UserMessageHandler handler);
void ShowUserMessage(const QString& text, UserMessageIcon icon);
