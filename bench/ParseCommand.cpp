// olm-bench parse ARCHIVE: reads every item file of the archive with the item reader, as a
// listing does; the figure is item XML read per second. The bytes are those the reader loaded,
// so entries whose sizes sit in a data descriptor count too.
#include "BenchSupport.h"

#include <QElapsedTimer>

namespace {

struct ParseCounts
{
    qint64 mail = 0;
    qint64 contacts = 0;
    qint64 events = 0;
    qint64 tasks = 0;
    qint64 notes = 0;
    qint64 xmlBytes = 0;

    qint64 Items() const { return mail + contacts + events + tasks + notes; }
};

void CountParsedFile(const COlmEngine& engine, ParseCounts& counts)
{
    switch (engine.m_reader.m_nKind) {
    case ItemKindContacts:
        counts.contacts += engine.m_contacts.size();
        break;
    case ItemKindCalendar:
        counts.events += engine.m_events.size();
        break;
    case ItemKindTasks:
        counts.tasks += engine.m_tasks.size();
        break;
    case ItemKindNotes:
        counts.notes += engine.m_notes.size();
        break;
    default:
        ++counts.mail;
        break;
    }
}

// Reads one item file as a listing does; returns the nanoseconds that took.
qint64 ParseEntry(COlmEngine& engine, const QString& folder, qint64 offset, ParseCounts& counts)
{
    QElapsedTimer timer;
    timer.start();
    COlmItemReader& reader = engine.m_reader;
    reader.ClearMessageFields();
    const bool parsed = engine.ParseItemAt(folder, offset);
    const qint64 nanoseconds = timer.nsecsElapsed();
    if (parsed) {
        counts.xmlBytes += reader.LastFileBytes();
        CountParsedFile(engine, counts);
    }
    reader.m_nKind = ItemKindMail;
    return nanoseconds;
}

} // namespace

int RunParse(const QStringList& args)
{
    BenchArchive archive;
    if (const int failed = OpenArchiveArgument(args, "parse", archive))
        return failed;
    COlmEngine& engine = archive.Engine();
    archive.Scan();
    QTemporaryDir scratch;

    ParseCounts counts;
    qint64 nanoseconds = 0;
    for (qsizetype i = 0; i < engine.m_folderIndex.Count(); ++i) {
        const COlmFolderEntry& folder = engine.m_folderIndex.At(i);
        for (qsizetype k = 0; k < folder.Count(); ++k) {
            if (!folder.m_attachmentFlags[k])
                nanoseconds += ParseEntry(engine, scratch.path(), folder.m_offsets[k], counts);
        }
    }
    const double seconds = double(nanoseconds) / 1e9;
    JsonLine()
        .Add("items", counts.Items())
        .Add("mail", counts.mail)
        .Add("contacts", counts.contacts)
        .Add("events", counts.events)
        .Add("tasks", counts.tasks)
        .Add("notes", counts.notes)
        .Add("xml_bytes", counts.xmlBytes)
        .Add("seconds", seconds)
        .Add("mb_per_s", MegabytesPerSecond(counts.xmlBytes, seconds))
        .Print();
    return 0;
}
