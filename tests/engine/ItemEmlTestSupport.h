#pragma once

#include "CMemoryPreview.h"
#include "ListingTestSupport.h"
#include "MessageFileTest.h"

#include <QStringList>

// Item files in an archive, listed into grids and opened into an in-memory preview; built
// messages are read back with the independent parser.
class ItemEmlTest : public ListingTest
{
protected:
    COlmEngine& OpenItemsForPreview(const QList<OlmZipItem>& items, const OlmZipOptions& options = {})
    {
        COlmEngine& engine = OpenItems(items, options);
        engine.Hooks().preview = &m_preview;
        return engine;
    }

    // Opens the row of the last listing as a click on it does.
    QString OpenRow(int row)
    {
        const std::optional<COlmItemLocation> location = Engine().ItemLocationOfRow(m_grid->Row(row));
        EXPECT_TRUE(location);
        return location ? Engine().OpenItem(1, *location) : QString();
    }

    static QStringList Addresses(const QJsonObject& summary, const char* field)
    {
        return PythonMimeParser::AddressTexts(summary[QLatin1String(field)].toArray());
    }

    CMemoryPreview m_preview;
};

inline const QString kInbox = QStringLiteral("Local/com.microsoft.__Messages/Inbox/");
inline const QString kInboxAttachments = kInbox + QStringLiteral("com.microsoft.__Attachments/");
inline const QString kInboxPath = QStringLiteral("local\\inbox\\");

inline QString InboxMail(int n)
{
    return kInbox + QStringLiteral("message_%1.xml").arg(n, 5, 10, QLatin1Char('0'));
}
