/*
 * Helpers for listing tests. OpenItems writes the item files into an archive, records each entry's
 * layout and opens the archive. It also points the engine at an in-memory list view, so it must
 * run before List or Engine, which dereference m_archive. List then lists one folder into a new
 * grid whose column count depends on search mode. OffsetOf reads offsets back from the recorded
 * layout.
 */
#include "ListingTestSupport.h"

#include <QFileInfo>

COlmEngine& ListingTest::OpenItems(const QList<OlmZipItem>& items, const OlmZipOptions& options)
{
    // The writer fills m_layout here, so OffsetOf only answers after this call.
    m_archive = OpenArchiveBytes(OlmZipWriter::Build(options, items, &m_layout));
    Engine().m_pListView = &m_view;
    return Engine();
}

const CMemoryGrid& ListingTest::List(const QString& folderPath, bool search, CFindCriteria* criteria)
{
    // Each call replaces the grid, so a reference returned by an earlier call dangles after the
    // next one.
    m_grid = std::make_unique<CMemoryGrid>(search ? kFindColumns : kMessageListColumns);
    Engine().ListFolderItems(Engine().TreeItemOfFolderPath(folderPath), m_grid.get(), search, criteria);
    return *m_grid;
}

qint64 ListingTest::OffsetOf(const QString& entryName) const
{
    for (const OlmFixtureEntry& entry : m_layout.entries) {
        if (entry.name == entryName)
            return entry.localHeaderOffset;
    }
    // Gives -1 when no entry of that name was written.
    return -1;
}

bool ListingTest::ScratchFolderIsGone() const
{
    return !QFileInfo::exists(COlmEngine::ScratchFolderPath());
}

QByteArray WithElement(const QByteArray& xml, const QString& tag, const QString& text)
{
    // Only an element whose open tag carries xml:space="preserve" is matched, and the close tag is
    // searched from that open tag on.
    const QByteArray open = '<' + tag.toUtf8() + " xml:space=\"preserve\">";
    const QByteArray close = "</" + tag.toUtf8() + '>';
    QByteArray out = xml;
    const qsizetype start = out.indexOf(open);
    const qsizetype end = out.indexOf(close, start);
    if (start < 0 || end < 0)
        return out;
    if (text.isEmpty())
        return out.remove(start, end + close.size() - start);
    return out.replace(start + open.size(), end - start - open.size(), text.toUtf8());
}

OlmItemXml::Mail MailFrom(const QString& name, const QString& address, const QString& subject, const QString& received)
{
    OlmItemXml::Mail mail;
    mail.from = {{name, address}};
    mail.to = {{QStringLiteral("Bob Baker"), QStringLiteral("bob@example.com")}};
    mail.subject = subject;
    mail.received = received;
    mail.sent = received;
    mail.body = QStringLiteral("Hello");
    return mail;
}
