#pragma once

#include "CMemoryGrid.h"
#include "CMemoryListView.h"
#include "EngineTestSupport.h"
#include "OlmItemXml.h"

#include <QByteArray>
#include <QString>

// An engine on a small archive of chosen item files, listing folders into in-memory grids.
class ListingTest : public EngineTest
{
protected:
    static constexpr int kMessageListColumns = 12;
    static constexpr int kFindColumns = 13;

    // Writes the items in the real layout (or the options' style) and scans the archive.
    COlmEngine& OpenItems(const QList<OlmZipItem>& items, const OlmZipOptions& options = {});
    COlmEngine& Engine() { return *m_archive->engine; }

    // Lists the folder with the path text into a new grid.
    const CMemoryGrid& List(const QString& folderPath, bool search = false, CFindCriteria* criteria = nullptr);

    // The local header offset of the entry with the name, as written.
    qint64 OffsetOf(const QString& entryName) const;
    bool ScratchFolderIsGone() const;

    std::unique_ptr<OpenedArchive> m_archive;
    OlmZipLayout m_layout;
    std::unique_ptr<CMemoryGrid> m_grid;
    CMemoryListView m_view;
};

// The item file with the element's text replaced, or the element left out for an empty text.
QByteArray WithElement(const QByteArray& xml, const QString& tag, const QString& text);

// A mail from the sender with the subject, received at the UTC time.
OlmItemXml::Mail MailFrom(const QString& name, const QString& address, const QString& subject,
                          const QString& received = QStringLiteral("2011-07-08T20:45:10"));
