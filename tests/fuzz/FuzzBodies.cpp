/*
 * Runs fuzz inputs through the engine the way the application does. Archives are written to disk,
 * opened and scanned into an in-memory folder tree, then extracted, listed, previewed and
 * converted; item XML, message pages and writer input each go through their own reader.
 * FuzzArchive ties an engine to an in-memory tree and progress bar, and must outlive every call
 * made on that engine. Each body that writes files ends with RemoveLeftFiles, so its result also
 * reports whether any file stayed behind. IndexMatchesHeaderNames rebuilds the expected folder
 * index from the raw local headers to check the scan's own filing.
 */
#include "FuzzBodies.h"

#include "CDirUtil.h"
#include "CMemoryFolderTree.h"
#include "CMemoryGrid.h"
#include "CMemoryListView.h"
#include "CMemoryPreview.h"
#include "CMemoryProgress.h"
#include "CMessageUnpacker.h"
#include "COlmEngine.h"
#include "CPreviewFolders.h"
#include "CWriterConversion.h"
#include "EntryClassification.h"
#include "FolderIconKind.h"
#include "ItemGridRow.h"
#include "ItemPreviewText.h"
#include "ItemPropertyText.h"
#include "OlmZipWriter.h"
#include "ZipRecords.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>

#include <memory>

namespace {

// Column count of the message grid handed to ListFolderItems.
constexpr int kMessageListColumns = 12;

const QString kInbox = QStringLiteral("Local/com.microsoft.__Messages/Inbox/");

unsigned char NeverStop(void*)
{
    return 0;
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when the file opened, was truncated and every byte was written; a short write
    // counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Removes every file left below the folder; true when there was none. Folders may stay: the
// engine keeps its work folder and the temporary folder's own levels.
bool RemoveLeftFiles(const QString& folder)
{
    // Any file found turns the result false, whether or not its removal succeeds.
    bool clean = true;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile::remove(it.next());
        clean = false;
    }
    return clean;
}

// An engine on an archive file with an in-memory tree, progress and a pump that never stops,
// as the main frame sets it up.
class FuzzArchive
{
public:
    FuzzArchive(const QString& folder, bool kitZip)
        : m_engine(std::make_unique<COlmEngine>(CDirUtil::FilePath(folder, QStringLiteral("work/"))))
    {
        m_engine->m_hRootItem = m_tree.InsertItem(QStringLiteral("archive.olm"), 0, kIconArchiveRoot);
        m_engine->m_pProgressBar = &m_progress;
        m_engine->m_pfnPump = &NeverStop;
        m_engine->m_bUseCkZip = kitZip;
    }

    bool OpenAndScan(const QString& path)
    {
        // Scanning runs only after a successful open. The second argument is true exactly when the
        // engine uses its own ZIP reading rather than the kit.
        return m_engine->OpenArchive(path) && m_engine->ScanArchive(&m_tree, !m_engine->m_bUseCkZip);
    }

    COlmEngine& Engine() { return *m_engine; }

private:
    CMemoryFolderTree m_tree;
    CMemoryProgress m_progress;
    // Declared last so it is destroyed first, while the tree and progress bar it points to still
    // exist.
    std::unique_ptr<COlmEngine> m_engine;
};

// Extracts every indexed entry into the folder and removes what came out.
void ExtractEveryEntry(COlmEngine& engine, const QString& folder)
{
    // Walks each folder's offsets in index order; the kit path and the engine's own reader take
    // the same offset through different calls. Each extracted file is removed at once, and the
    // folder tree is deleted at the end.
    for (qsizetype i = 0; i < engine.m_folderIndex.Count(); ++i) {
        const COlmFolderEntry& entry = engine.m_folderIndex.At(i);
        for (qsizetype n = 0; n < entry.Count(); ++n) {
            const qint64 offset = entry.m_offsets[n];
            const QString path = engine.m_bUseCkZip ? engine.ExtractKitZipEntry(folder, offset)
                                                    : engine.ReadEntryAt(folder, offset, COlmEngine::kExtractEntry);
            if (!path.isEmpty())
                QFile::remove(path);
        }
    }
    CDirUtil::DeleteFolderTree(folder);
}

// The index files every entry as the name of its header, read back from the file, says: what
// the scan kept of each header stands for the header itself.
bool IndexMatchesHeaderNames(const COlmEngine& engine)
{
    struct Filed
    {
        QList<qint64> offsets;
        QList<quint32> flags;
        QStringList names;
    };
    // Keyed by the tree item of each entry's folder path, so the entries of one folder collect in
    // header order, the order the index is compared in.
    QHash<TreeItem, Filed> expected;
    const qint64 size = engine.m_archiveFile.Size();
    for (qint64 offset : engine.m_localHeaderOffsets) {
        ZipLocalEntry entry;
        // Offsets outside the file or with fewer than 32 bytes left, headers that fail to read and
        // names longer than kMaxEntryNameBytes never enter the expected index.
        if (offset < 0 || offset + 32 > size || !ReadLocalEntryAt(engine.m_archiveFile, offset, entry) ||
            entry.header.nameLength > kMaxEntryNameBytes)
            continue;
        const EntryClassification found = ClassifyEntryName(entry.Name());
        if (!found.indexed)
            continue;
        Filed& filed = expected[engine.TreeItemOfFolderPath(found.folderPath)];
        filed.offsets << offset;
        filed.flags << (found.attachment ? 1u : 0u);
        filed.names << found.entryName;
    }
    // A different folder count fails at once. After that, every index folder must match its
    // expected lists exactly and in order. A key absent from the map yields empty lists, which
    // fail unless the folder is empty too.
    if (expected.size() != engine.m_folderIndex.Count())
        return false;
    for (qsizetype i = 0; i < engine.m_folderIndex.Count(); ++i) {
        const COlmFolderEntry& folder = engine.m_folderIndex.At(i);
        const Filed filed = expected.value(folder.m_key);
        if (filed.offsets != folder.m_offsets || filed.flags != folder.m_attachmentFlags ||
            filed.names != folder.m_entryNames)
            return false;
    }
    return true;
}

// False when the own scan filed an entry otherwise than its header's name says.
bool OpenArchiveBy(const QString& archive, const QString& folder, bool kitZip)
{
    FuzzArchive opened(folder, kitZip);
    // An archive that does not open or scan counts as a pass: only what was indexed is checked.
    if (!opened.OpenAndScan(archive))
        return true;
    // The name check runs only on the engine's own ZIP path; the kit path is extracted but not
    // compared.
    const bool filedByName = kitZip || IndexMatchesHeaderNames(opened.Engine());
    ExtractEveryEntry(opened.Engine(), CDirUtil::FilePath(folder, QStringLiteral("extracted/")));
    return filedByName;
}

// The texts the listing, the preview and the writers make from the records of a file.
void FormatRecords(const COlmItemReader& reader)
{
    // The texts are built only so that every formatter runs on each closed record; the result is
    // discarded.
    QString texts;
    for (const CContactRecord& contact : reader.m_closedContacts)
        texts += contact.FormatText() + contact.FormatItemList();
    for (const CCalendarEventRecord& event : reader.m_closedEvents) {
        texts += FormatCalendarText(event) + FormatItemTextDates(event.FormatEventItemList());
        texts += FormatZonedTime(event, event.ModDate);
    }
    for (const CTaskRecord& task : reader.m_closedTasks)
        texts += FormatTaskText(task) + FormatItemTextDates(task.FormatTaskItemList());
    for (const CNoteRecord& note : reader.m_closedNotes)
        texts += note.Title;
    Q_UNUSED(texts);
}

struct ItemInput
{
    int kind = 0;
    QByteArray xml;
    QList<QByteArray> attachments;
};

ItemInput SplitItemInput(const QByteArray& input)
{
    ItemInput parts;
    if (input.isEmpty())
        return parts;
    // Taken modulo 5, so every byte value picks one of five kinds: byte 7 gives 2.
    parts.kind = static_cast<unsigned char>(input[0]) % 5;
    const QByteArray separator(kAttachmentSeparator);
    qsizetype start = 1;
    // The XML runs up to the first separator or to the end, and each later separator starts one
    // more attachment. Once kMaxFuzzAttachments pieces are taken, the rest of the input is
    // dropped.
    qsizetype cut = input.indexOf(separator, start);
    parts.xml = input.mid(start, cut < 0 ? -1 : cut - start);
    while (cut >= 0 && parts.attachments.size() < kMaxFuzzAttachments) {
        start = cut + separator.size();
        cut = input.indexOf(separator, start);
        parts.attachments << input.mid(start, cut < 0 ? -1 : cut - start);
    }
    return parts;
}

QString ItemEntryName(int kind)
{
    // Any kind other than the four listed is filed as the first message of the Inbox.
    switch (kind) {
    case ItemKindContacts:
        return QStringLiteral("Local/Address Book/Contacts.xml");
    case ItemKindCalendar:
        return QStringLiteral("Local/Calendar/Calendar.xml");
    case ItemKindTasks:
        return QStringLiteral("Local/Tasks/Tasks.xml");
    case ItemKindNotes:
        return QStringLiteral("Local/Notes/Notes.xml");
    default:
        return kInbox + QStringLiteral("message_00000.xml");
    }
}

// Lists the folder into a grid and opens every row into the preview, with the row's keys.
void PreviewEveryRow(COlmEngine& engine, TreeItem folderKey)
{
    CMemoryListView view;
    CMemoryPreview preview;
    CMemoryGrid grid(kMessageListColumns);
    engine.m_pListView = &view;
    engine.m_pPreview = &preview;
    // Binding the view and preview first lets ListFolderItems and OpenItem write into them. Each
    // row's date cell and message ID cell become the preview's item keys before its item opens,
    // and rows with no item location are skipped.
    engine.ListFolderItems(folderKey, &grid, false, nullptr);
    for (int row = 0; row < grid.RowCount(); ++row) {
        const std::optional<COlmItemLocation> location = engine.ItemLocationOfRow(grid.Row(row));
        if (!location)
            continue;
        preview.m_strItemKey = grid.Text(row, kCellDateTime);
        preview.m_strItemKey2 = grid.Text(row, kCellMessageId);
        engine.OpenItem(0, *location);
    }
    // The engine's pointers are cleared before the local view, preview and grid go out of scope.
    engine.m_pPreview = nullptr;
    engine.m_pListView = nullptr;
    engine.m_pListGrid = nullptr;
}

// Reads each item file of the folder and converts it as an export run does: no grid, the
// reader's item as it stands.
void ExportEveryItem(COlmEngine& engine, COlmFolderEntry& folder)
{
    engine.m_pListGrid = nullptr;
    for (qsizetype i = 0; i < folder.Count(); ++i) {
        // Attachment entries are skipped, so only item files are parsed. The message fields are
        // cleared before each parse, and the reader's kind is reset to mail after each item.
        if (folder.m_attachmentFlags[i])
            continue;
        engine.m_reader.ClearMessageFields();
        if (engine.ParseItemAt(COlmEngine::ScratchFolderPath(), folder.m_offsets[i]))
            engine.OpenItem(0, COlmItemLocation{folder.m_offsets[i], &folder});
        engine.m_reader.m_nKind = ItemKindMail;
    }
}

} // namespace

QString FuzzAttachmentUrl(int n)
{
    // Zero-pads n to four digits: attachment 3 becomes fuzz_0003 below the Inbox attachments
    // folder.
    return kInbox + QStringLiteral("com.microsoft.__Attachments/fuzz_%1").arg(n, 4, 10, QLatin1Char('0'));
}

QByteArray JoinItemInput(int kind, const QByteArray& xml, const QList<QByteArray>& attachments)
{
    // The kind is written as the character '0' + kind, ahead of the XML and each separator-led
    // attachment.
    QByteArray input(1, char('0' + kind));
    input += xml;
    for (const QByteArray& attachment : attachments)
        input += QByteArray(kAttachmentSeparator) + attachment;
    return input;
}

bool FuzzOpenArchive(const QByteArray& input, const QString& folder)
{
    const QString archive = CDirUtil::FilePath(folder, QStringLiteral("archive.olm"));
    bool filedByName = true;
    // Both the engine's own ZIP path and the kit path run on the same file, and only the first
    // reports a filing mismatch. If the file cannot be written, only the left-file check decides.
    if (WriteWholeFile(archive, input)) {
        filedByName = OpenArchiveBy(archive, folder, false);
        OpenArchiveBy(archive, folder, true);
    }
    QFile::remove(archive);
    // RemoveLeftFiles is evaluated first, so leftovers are removed even when the filing check has
    // already failed.
    return RemoveLeftFiles(folder) && filedByName;
}

bool FuzzItemReader(const QByteArray& input)
{
    COlmItemReader reader;
    reader.ClearMessageFields();
    // Formatting runs only after a successful parse. The body always returns true, so only crashes
    // or sanitizer reports count.
    if (reader.ParseItemBytes(input))
        FormatRecords(reader);
    return true;
}

bool FuzzItemToMessage(const QByteArray& input, const QString& folder)
{
    const ItemInput parts = SplitItemInput(input);
    // The item comes first in the archive, then each attachment under its FuzzAttachmentUrl name,
    // so XML that refers to those URLs finds them.
    QList<OlmZipItem> items = {{ItemEntryName(parts.kind), parts.xml}};
    for (qsizetype n = 0; n < parts.attachments.size(); ++n)
        items.append({FuzzAttachmentUrl(int(n)), parts.attachments[n]});
    const QString archive = CDirUtil::FilePath(folder, QStringLiteral("archive.olm"));
    if (WriteWholeFile(archive, OlmZipWriter::Build({}, items))) {
        FuzzArchive opened(folder, false);
        COlmEngine& engine = opened.Engine();
        if (opened.OpenAndScan(archive)) {
            // Each indexed folder is first previewed row by row, then exported item by item, on
            // the same engine.
            for (qsizetype i = 0; i < engine.m_folderIndex.Count(); ++i) {
                COlmFolderEntry& entry = engine.m_folderIndex.At(i);
                PreviewEveryRow(engine, entry.m_key);
                ExportEveryItem(engine, entry);
            }
        }
    }
    QFile::remove(archive);
    return RemoveLeftFiles(folder);
}

bool FuzzUnpackMessage(const QByteArray& input, const QString& folder)
{
    bool inside = true;
    {
        // The block scope destroys the preview folders before RemoveLeftFiles runs, so whatever
        // their destructor removes is gone before the check.
        CPreviewFolders folders(CDirUtil::FilePath(folder, QStringLiteral("preview")));
        for (int round = 0; round < 2; ++round) {
            const QString page = folders.NewPageFolder() + QLatin1Char('/');
            CMessageUnpacker unpacker;
            // The two rounds use two page folders in turn. A page path of under two characters
            // (the slash alone) or a failed unpack ends the run with false and skips the left-file
            // cleanup.
            if (page.size() < 2 || !unpacker.Unpack(input, page))
                return false;
            // Each page and part path must begin with the page folder, and a part path must
            // contain no "/../" segment.
            inside = inside && unpacker.PagePath().startsWith(page);
            for (const CMessageUnpacker::Attachment& part : unpacker.Attachments())
                inside = inside && part.Path.startsWith(page) && !part.Path.contains(QLatin1String("/../"));
        }
    }
    return RemoveLeftFiles(folder) && inside;
}

QByteArray JoinWriterInput(const QByteArray& statusFile, const QByteArray& message)
{
    return statusFile + QByteArray(kWriterInputSeparator) + message;
}

bool FuzzWriterInput(const QByteArray& input, const QString& folder)
{
    // Without the separator the whole input is the message and the status file is empty. sizeof
    // counts the terminating NUL, so subtracting 1 skips exactly the separator's 13 characters.
    const qsizetype separator = input.indexOf(kWriterInputSeparator);
    const QByteArray status = separator < 0 ? QByteArray() : input.left(separator);
    const QByteArray message =
        separator < 0 ? input : input.mid(separator + qsizetype(sizeof(kWriterInputSeparator)) - 1);
    const QString statusPath = CDirUtil::FilePath(folder, QStringLiteral("status.t"));
    const QString messagePath = CDirUtil::FilePath(folder, CWriterConversion::ConversionFileName());
    const QString target = CDirUtil::FilePath(folder, QStringLiteral("out"));
    if (WriteWholeFile(statusPath, status) && WriteWholeFile(messagePath, message)) {
        // Every format converts from the same status and message files, and the output is removed
        // after each one; a failed conversion's reason is not checked.
        for (const int format : {WriterFormat::kTxt, WriterFormat::kRtf, WriterFormat::kDoc, WriterFormat::kHtml,
                                 WriterFormat::kMsg, WriterFormat::kMhtml, WriterFormat::kEml}) {
            QString reason;
            CWriterConversion::Convert(folder, statusPath, target, format, &reason);
            QFile::remove(target);
        }
    }
    QFile::remove(statusPath);
    QFile::remove(messagePath);
    return RemoveLeftFiles(folder);
}
