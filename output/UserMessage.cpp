#include "UserMessage.h"

#include "PdfLogging.h"

namespace {
// Holds one process-wide handler. Every message is logged to lcPdf, then passed to the handler
// only if one is set.
UserMessageHandler& Handler()
{
    static UserMessageHandler handler;
    return handler;
}
} // namespace

void SetUserMessageHandler(UserMessageHandler handler)
{
    Handler() = std::move(handler);
}

void ShowUserMessage(const QString& text, UserMessageIcon icon)
{
    qCDebug(lcPdf) << "message to the user:" << text;
    if (Handler())
        Handler()(text, icon);
}
