#include "CItemExporter.h"

#include "CBuiltMessage.h"
#include "CDirUtil.h"
#include "CEmailMessage.h"
#include "CImapUploadTarget.h"
#include "CLabelTarget.h"
#include "CMailStore.h"
#include "CMboxQuoter.h"
#include "COlmEngine.h"
#include "CPdfOutputTarget.h"
#include "CWriterLinkTarget.h"
#include "EmlFinishing.h"
#include "EngineLog.h"
#include "FolderPathText.h"
#include "NewGuidName.h"
#include "NumericText.h"
#include "OlmFolderClass.h"
#include "OutputSpace.h"
#include "TempFolder.h"
#include "WriterLinkProtocol.h"
#include "ZipRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

// Two blanks before the 8: 44 bytes with the line feed.
const QByteArray kMboxSeparator = QByteArrayLiteral("From MAILER-DAEMON Fri Jul  8 12:08:34 2011\n");

struct OutputFormat
{
    int code;
    const char* pattern;
    int writerFormat;
};

const OutputFormat* OutputFormatOf(int code)
{
    // PDF files are printed from the writer's MHTML pages.
    static const OutputFormat kFormats[] = {
        {CExportSettings::kFormatText, "%1.txt", WriterLink::Format::kTxt},
        {CExportSettings::kFormatRtf, "%1.rtf", WriterLink::Format::kRtf},
        {CExportSettings::kFormatMsg, "%1.msg", WriterLink::Format::kMsg},
        {CExportSettings::kFormatDoc, "%1.doc", WriterLink::Format::kDoc},
        {CExportSettings::kFormatHtml, "%1.HTML", WriterLink::Format::kHtml},
        {CExportSettings::kFormatMhtml, "%1.mht", WriterLink::Format::kMhtml},
        {CExportSettings::kFormatEml, "%1.eml", WriterLink::Format::kEml},
        {CExportSettings::kFormatPdf, "%1.pdf", WriterLink::Format::kMhtml},
    };
    for (const OutputFormat& format : kFormats) {
        if (format.code == code)
            return &format;
    }
    return nullptr;
}

// The split limits of choices 1 to 8, in bytes; 0 never splits.
qint64 SplitLimitOf(int choice)
{
    constexpr qint64 kHalfGiB = 512LL * 1024 * 1024;
    return choice >= 1 && choice <= 6 ? (choice + 1) * kHalfGiB
           : choice == 7              ? 8 * kHalfGiB
           : choice == 8              ? 10 * kHalfGiB
                                      : 0;
}

bool IsFinishedType(const QString& type)
{
    return type == QLatin1String("JOURNAL") || type == QLatin1String("TASK") || type == QLatin1String("CALENDER") ||
           type == QLatin1String("CONTACT");
}

QString CanonicalFolder(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

bool IsSameOrInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

QString CItemExporter::SafeFolderName(QString name)
{
    for (QChar& c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F ||
            c == QLatin1Char(':') || c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') ||
            c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('|'))
            c = QLatin1Char('_');
    }
    name = name.trimmed();
    // "." and ".." would name the folder itself or its parent; a leading dot hides the folder.
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    return name.left(200);
}

QString CItemExporter::OutputSubfolderOf(const QString& folderPath)
{
    QStringList names;
    for (const QString& level : GetPathLevels(folderPath + QLatin1Char('\\'))) {
        const QString name = SafeFolderName(CapitalizeWords(level));
        if (!name.isEmpty())
            names << name;
    }
    return names.isEmpty() ? QString() : names.join(QLatin1Char('/')) + QLatin1Char('/');
}

bool CItemExporter::IsOutputFolderAllowed(QString& why) const
{
    const QStringList outputs = {m_engine.m_export.m_strOutputFolder, m_engine.m_strStoreFolder,
                                 m_engine.m_mboxFile ? m_engine.m_mboxFile->fileName() : QString()};
    for (const QString& output : outputs) {
        if (output.isEmpty())
            continue;
        const QString target = CanonicalFolder(output);
        for (const QString& emptied : {m_engine.m_strWorkFolder, COlmEngine::ScratchFolderPath()}) {
            const QString folder = CanonicalFolder(emptied);
            // Those folders are emptied for every item.
            if (IsSameOrInside(target, folder)) {
                why = QStringLiteral("The output must not lie inside the work folder ") + folder +
                      QStringLiteral(": ") + output;
                return false;
            }
        }
    }
    return true;
}

bool CItemExporter::BeginExportRun()
{
    m_engine.m_exportCounts = CExportCounts();
    m_engine.m_nSavedItems = 0;
    m_engine.m_nPstSize = 0;
    m_bHalted = false;
    m_nPstPart = 1;
    m_strFolderNotSaved.clear();
    m_strLastWhy.clear();
    m_pending.reset();
    m_pagesOnTheirWay.clear();
    // An earlier archive of the run broke the output: this one is only counted.
    if (!m_engine.m_export.m_strBrokenBefore.isEmpty()) {
        m_engine.m_exportCounts.m_strBroken = m_engine.m_export.m_strBrokenBefore;
        return true;
    }
    QString why;
    const bool started = IsOutputFolderAllowed(why) && StartsPstStore(why) && (!IsPdfRun() || BeginPdfRun(why));
    if (!started) {
        // Not an item: the reason is what the summary shows.
        m_engine.m_exportCounts.AddReason(why);
        m_bHalted = true;
    }
    return started;
}

bool CItemExporter::StartsPstStore(QString& why)
{
    const CExportSettings& settings = m_engine.m_export;
    return !settings.m_bPstSave || !settings.m_bSingleStore || StartPstPart(m_engine.DefaultPstName(), why);
}

bool CItemExporter::IsPdfRun() const
{
    const CExportSettings& settings = m_engine.m_export;
    return settings.m_bPstSave && !settings.m_bSingleStore && settings.m_nSaveType != CExportSettings::kSaveTypeImap &&
           settings.m_nOutputFormat == CExportSettings::kFormatPdf;
}

// Ghostscript and the PDF queue are checked once, so a broken chain stops the run with its
// reason instead of failing every item.
bool CItemExporter::BeginPdfRun(QString& why)
{
    if (!m_engine.m_pPdfOutput) {
        why = QStringLiteral("no PDF converter is set");
        return false;
    }
    if (!m_engine.m_pPdfOutput->BeginPdfRun()) {
        why = QStringLiteral("PDF output cannot start: ") + m_engine.m_pPdfOutput->LastError();
        return false;
    }
    return true;
}

void CItemExporter::EndExportRun()
{
    CompletePendingItem();
    if (IsPdfRun() && m_engine.m_pPdfOutput) {
        m_engine.m_pPdfOutput->FinishPdfPages();
        CountEndedPdfPages();
    }
    if (m_engine.m_export.m_bPstSave && m_engine.m_export.m_bSingleStore && m_engine.m_pstLink)
        m_engine.m_pstLink->CloseEngine();
    if (m_engine.m_mboxFile)
        m_engine.m_mboxFile->close();
    m_bHalted = false;
    m_strFolderNotSaved.clear();
    RemoveHandOffFiles();
    MakeOutputDurable();
}

// Items are written without waiting for the disk; the run's output is put on it once, here.
void CItemExporter::MakeOutputDurable()
{
    if (m_engine.m_exportCounts.m_nSaved == 0)
        return;
    QStringList synced;
    for (const QString& output : {OutputFolder(), m_engine.m_strStoreFolder}) {
        // An output that is not there holds nothing of this run.
        if (output.isEmpty() || synced.contains(output) || !QFileInfo::exists(output))
            continue;
        synced << output;
        QString error;
        if (!CDirUtil::SyncFileSystemOf(output, &error))
            m_engine.m_exportCounts.AddReason(output +
                                              QStringLiteral(": the saved items may not all be on the disk: ") + error);
    }
}

// The last item's message, its copy for the writer and its status file stay nowhere.
void CItemExporter::RemoveHandOffFiles()
{
    if (!m_engine.m_strWorkFolder.isEmpty())
        CDirUtil::EmptyFolder(m_engine.m_strWorkFolder);
    const QString temp = GetTempFolderPath();
    if (!temp.isEmpty())
        QFile::remove(temp + WriterLink::StatusFileName());
}

bool CItemExporter::OpenMboxFile(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    // Unbuffered: a failed write is seen at once and cut back before the next message.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        m_engine.m_exportCounts.AddReason(path + QStringLiteral(": ") + file->errorString());
        return false;
    }
    m_engine.m_mboxFile = std::move(file);
    return true;
}

bool CItemExporter::ExportFolder(TreeItem folder)
{
    if (m_bHalted)
        return false;
    CExportSettings& settings = m_engine.m_export;
    const QString path = m_engine.FolderPathOfTreeItem(folder);
    settings.m_strSaveFolderName = path;
    settings.m_strOutputSubfolder = OutputSubfolderOf(path);
    // Mailboxes are named as the folder tree shows the folders.
    QStringList levels = GetPathLevels(path);
    for (QString& level : levels)
        level = CapitalizeWords(level);
    settings.m_strImapMailbox = levels.join(QLatin1Char('/'));
    if (settings.m_bPstSave) {
        settings.m_strPstFolderPath = path;
        settings.m_hPstFolderItem = folder;
    }
    m_strFolderNotSaved = IsOutputBroken() ? QString() : PrepareFolderOutput();
    if (!m_strFolderNotSaved.isEmpty())
        m_engine.m_exportCounts.AddReason(path + QStringLiteral(": ") + m_strFolderNotSaved +
                                          QStringLiteral(": the folder's items were not saved"));
    m_engine.ListFolderItems(folder, nullptr, false, nullptr);
    CompletePendingItem();
    m_strFolderNotSaved.clear();
    const bool stopped = m_engine.PumpSaysStop();
    m_engine.m_exportCounts.m_bStopped = m_engine.m_exportCounts.m_bStopped || stopped;
    return !stopped;
}

// Makes the folder's numbered-file folder or selects its folder in the PST store; the reason
// when the folder's items cannot be saved.
QString CItemExporter::PrepareFolderOutput()
{
    CompletePendingItem();
    const CExportSettings& settings = m_engine.m_export;
    // A PST save puts the folders into the store, not on the disk.
    const bool numberedFiles =
        !settings.m_strOutputFolder.isEmpty() && !(settings.m_bPstSave && settings.m_bSingleStore);
    const QString folder = settings.m_strOutputFolder + settings.m_strOutputSubfolder;
    if (numberedFiles && !QDir().mkpath(folder)) {
        const QString why = folder + QStringLiteral(": the folder cannot be made");
        BreakOutputIf(BrokenCause(QString()));
        return why;
    }
    if (settings.m_bSingleStore && !settings.m_bPstSave && m_engine.m_strStoreFolder.isEmpty()) {
        BreakOutputIf(BrokenCause(QString()));
        return QStringLiteral("the mail store folder cannot be made");
    }
    if (settings.m_bPstSave && settings.m_bSingleStore && !SelectPstFolder()) {
        const QString why = QStringLiteral("the writer cannot select the folder: ") +
                            (m_engine.m_pstLink ? m_engine.m_pstLink->LastError() : QString());
        BreakOutputIf(BrokenCause(why));
        return why;
    }
    return QString();
}

void CItemExporter::ShowSavingStatus(const QString& title)
{
    m_strItemTitle = title;
    const bool counting = IsOutputBroken() || !m_strFolderNotSaved.isEmpty();
    if (m_engine.m_pStatusLabel)
        m_engine.m_pStatusLabel->SetText(
            (counting ? QStringLiteral("Counting items not saved : ") : QStringLiteral("Saving Folder : ")) +
            m_engine.m_export.m_strSaveFolderName + title);
}

bool CItemExporter::IsOutputBroken() const
{
    return !m_engine.m_exportCounts.m_strBroken.isEmpty();
}

// Why every later item would fail like this one: the writer program ended, or the output has no
// room left; empty for a failure of this item alone.
QString CItemExporter::BrokenCause(const QString& why) const
{
    if (m_engine.m_pstLink && m_engine.m_pstLink->HasEnded())
        return m_engine.m_pstLink->LastError();
    if (m_engine.m_export.m_nSaveType == CExportSettings::kSaveTypeImap)
        return QString();
    const CExportSettings& settings = m_engine.m_export;
    const bool singleFile =
        (settings.m_bPstSave && settings.m_bSingleStore) || settings.m_nOutputTarget == CExportSettings::kTargetMbox;
    return OutOfSpaceCause(why, OutputFolder(), singleFile);
}

// The folder on the disk that the run writes into.
QString CItemExporter::OutputFolder() const
{
    if (!m_engine.m_export.m_strOutputFolder.isEmpty())
        return QDir::cleanPath(m_engine.m_export.m_strOutputFolder);
    if (m_engine.m_mboxFile)
        return QFileInfo(m_engine.m_mboxFile->fileName()).absolutePath();
    return m_engine.m_strStoreFolder.isEmpty() ? QString() : QDir::cleanPath(m_engine.m_strStoreFolder);
}

void CItemExporter::BreakOutputIf(const QString& cause)
{
    if (cause.isEmpty() || IsOutputBroken())
        return;
    qCDebug(lcEngine) << "the output broke:" << cause;
    m_engine.m_exportCounts.m_strBroken = cause;
    m_engine.m_exportCounts.AddReason(cause + QStringLiteral(": the items after it were not saved"));
}

// With the output broken, or the folder's output not ready, the item is not tried: it is counted
// as left out when the filter refuses it, else as failed.
bool CItemExporter::CountUntried(const COlmItemReader& reader)
{
    if (!IsOutputBroken() && m_strFolderNotSaved.isEmpty())
        return false;
    ShowSavingStatus(m_strItemTitle);
    if (m_engine.m_converter.PassesExportGate(reader))
        ++m_engine.m_exportCounts.m_nFailed;
    else
        ++m_engine.m_exportCounts.m_nLeftOut;
    return true;
}

void CItemExporter::CountUnreadableEntry(const COlmItemLocation& location)
{
    // Folder entries of the archive are listed with its items but hold none.
    ZipLocalEntry entry;
    const bool known = !m_engine.m_bUseCkZip && m_engine.ReadLocalEntry(location.m_offset, entry);
    const QString name = known ? entry.Name() : QString();
    if (name.endsWith(QLatin1Char('/')))
        return;
    m_strItemTitle = name.isEmpty() ? QStringLiteral("entry at %1").arg(location.m_offset) : name;
    Fail(QStringLiteral("it cannot be extracted or read"));
}

void CItemExporter::HandOffMail(COlmItemReader& reader, const COlmItemLocation& location)
{
    CItemStatusRecord& status = m_engine.m_status;
    status.Reset();
    status.MessageClass = QStringLiteral("IPM.Note");
    m_strItemTitle = reader.m_strSubject;
    if (CountUntried(reader))
        return;
    CBuiltMessage message = m_engine.m_converter.BuildExportMessage(location);
    if (message.IsEmpty()) {
        CountConversionFailure(reader.m_strSubject);
        return;
    }
    if (m_engine.PumpSaysStop()) {
        m_engine.m_exportCounts.m_bStopped = true;
        return;
    }
    ShowSavingStatus(reader.m_strSubject);
    status.Subject = reader.m_strSubject;
    status.Text = reader.m_strBody;
    status.Sender = reader.m_strFrom;
    if (!reader.m_strPriority.isEmpty())
        status.Priority = NumericTextToInt(reader.m_strPriority);
    // Item files write numbers in floating-point notation: "1E0" is read.
    if (NumericTextEquals(reader.m_strIsRead, 1))
        status.ReadState = 1;
    else if (NumericTextEquals(reader.m_strIsRead, 0))
        status.ReadState = 2;
    ++m_engine.m_nSavedItems;
    Dispatch(message);
}

void CItemExporter::HandOffItem(const COlmItemLocation& location)
{
    if (CountUntried(m_engine.m_reader))
        return;
    const QString title = m_strItemTitle;
    CBuiltMessage message = m_engine.m_converter.BuildExportMessage(location);
    m_strItemTitle = title;
    if (message.IsEmpty()) {
        CountConversionFailure(title);
        return;
    }
    ++m_engine.m_nSavedItems;
    Dispatch(message);
}

// An item whose message was not built: left out by the export filter, or failed.
void CItemExporter::CountConversionFailure(const QString& what)
{
    if (m_engine.m_bItemLeftOut) {
        ++m_engine.m_exportCounts.m_nLeftOut;
        return;
    }
    m_strItemTitle = what;
    Fail(QStringLiteral("its message cannot be built"));
    // Messages are built in the work folder: when its disk is full, no later one will be.
    BreakOutputIf(OutOfSpaceCause(QString(), QDir::cleanPath(m_engine.m_strWorkFolder), false));
}

void CItemExporter::Dispatch(CBuiltMessage& message)
{
    const CExportSettings& settings = m_engine.m_export;
    const bool toWriter = settings.m_nSaveType == CExportSettings::kSaveTypeImap || settings.m_bPstSave;
    if (toWriter) {
        // The item before is answered first: its files are about to be replaced.
        CompletePendingItem();
        if (IsOutputBroken()) {
            ++m_engine.m_exportCounts.m_nFailed;
            return;
        }
    }
    m_strLastWhy.clear();
    m_bPageTakenOver = false;
    const bool saved = toWriter ? SaveConvertedMessage(message, true) : FinishAndStoreMessage(message);
    // An item the writer has not answered yet is counted when it does, one whose PDF page is
    // printing when the page ends.
    if (!m_pending && !m_bPageTakenOver)
        CountOutcome(saved, ItemName(), m_engine.m_damagedAttachments, m_engine.m_failedAttachments);
}

void CItemExporter::CountOutcome(bool saved, const QString& item, const QStringList& damaged, const QStringList& failed)
{
    if (saved) {
        ++m_engine.m_exportCounts.m_nSaved;
        WarnOfLostAttachments(item, damaged, failed);
    } else {
        BreakOutputIf(BrokenCause(m_strLastWhy));
    }
}

// Waits for the writer's answer on the item handed to it last, and counts that item.
void CItemExporter::CompletePendingItem()
{
    if (!m_pending)
        return;
    const PendingItem item = *std::exchange(m_pending, std::nullopt);
    m_strLastWhy.clear();
    CWriterLinkTarget* link = m_engine.m_pstLink;
    const bool saved = link && link->AwaitSaveItem();
    if (!saved)
        FailItem(item.name, QStringLiteral("the writer program failed: ") +
                                (link ? link->LastError() : QStringLiteral("no writer program is connected")));
    // The item is in the store even when the next part cannot start.
    else if (item.store && m_engine.m_export.m_nPstSplit != 0)
        SplitPstBySize();
    CountOutcome(saved, item.name, item.damagedAttachments, item.failedAttachments);
}

void CItemExporter::WarnOfLostAttachments(const QString& item, const QStringList& damaged, const QStringList& failed)
{
    QStringList why;
    const auto quoted = [](const QStringList& names) -> QString {
        return QLatin1Char('"') + names.join(QStringLiteral("\", \"")) + QLatin1Char('"');
    };
    if (!damaged.isEmpty())
        why << QStringLiteral("damaged in the archive, kept as far as they could be read: ") + quoted(damaged);
    if (!failed.isEmpty())
        why << QStringLiteral("not found or not readable in the archive, left out: ") + quoted(failed);
    if (why.isEmpty())
        return;
    qCDebug(lcEngine) << "item" << item << "saved with attachments" << why;
    m_engine.m_exportCounts.AddWarning(item + QStringLiteral(": attachments ") + why.join(QStringLiteral("; ")));
}

bool CItemExporter::Fail(const QString& why)
{
    return FailItem(ItemName(), why);
}

bool CItemExporter::FailItem(const QString& item, const QString& why)
{
    qCDebug(lcEngine) << "item" << item << "not saved:" << why;
    m_strLastWhy = why;
    m_engine.m_exportCounts.AddFailure(item + QStringLiteral(": ") + why);
    return false;
}

// The folder and the subject or title of the item being saved, for reasons.
QString CItemExporter::ItemName() const
{
    return m_engine.m_export.m_strSaveFolderName +
           (m_strItemTitle.isEmpty() ? QString() : QStringLiteral(" \"") + m_strItemTitle + QLatin1Char('"'));
}

QString CItemExporter::NumberedName(const QString& pattern) const
{
    return pattern.arg(m_engine.m_nSavedItems);
}

// The conversion file and the status file of the item, written over the previous item's (the
// writer has answered on it): a write that failed must not leave the previous item's files for
// the writer.
bool CItemExporter::PrepareConversionFiles(CBuiltMessage& message, QString& conversionFolder)
{
    conversionFolder = EnsureTempFolder(m_engine.m_strWorkFolder);
    const QString conversion = conversionFolder + WriterLink::ConversionFileName();
    QString error;
    // A message in a file is moved in place of the previous one, never copied.
    const bool written =
        !conversionFolder.isEmpty() && (message.InFile() ? message.MoveTo(conversion, &error)
                                                         : CDirUtil::RewriteFile(conversion, message.Bytes(), &error));
    if (!written) {
        QFile::remove(conversion);
        return FailHandOffFile(QStringLiteral("the conversion file cannot be written"), error, conversionFolder);
    }
    const QString statusFolder = GetTempFolderPath();
    if (statusFolder.isEmpty() ||
        !CDirUtil::RewriteFile(statusFolder + WriterLink::StatusFileName(),
                               WriterLink::EncodeStatusText(m_engine.m_status.Format()), &error)) {
        QFile::remove(conversion);
        return FailHandOffFile(QStringLiteral("the status file cannot be written"), error, statusFolder);
    }
    return true;
}

// The files handed to the writer lie in the work folder or the private temporary folder, not in
// the output: whether the later items would fail too is judged by that folder's disk. A size limit
// fails only this item's file.
bool CItemExporter::FailHandOffFile(const QString& what, const QString& error, const QString& folder)
{
    Fail(error.isEmpty() ? what : what + QStringLiteral(": ") + error);
    m_strLastWhy.clear();
    BreakOutputIf(OutOfSpaceCause(error, QDir::cleanPath(folder), false));
    return false;
}

// Ahead: the command goes out and the item waits for its answer as the pending item, while the
// next one is prepared; else the answer is waited for here.
bool CItemExporter::SendToWriter(const QString& conversionFolder, const QString& target, int format, bool ahead)
{
    CWriterLinkTarget* link = m_engine.m_pstLink;
    if (!link)
        return Fail(QStringLiteral("no writer program is connected"));
    // The writer's fields hold 300 units with the terminator; a longer path is never cut.
    if (conversionFolder.size() >= WriterLink::SaveItem::kFolderUnits ||
        target.size() >= WriterLink::SaveItem::kTargetUnits)
        return Fail(QStringLiteral("the path is too long for the writer program: ") +
                    (target.size() >= WriterLink::SaveItem::kTargetUnits ? target : conversionFolder));
    const bool sent =
        ahead ? link->SendSaveItem(conversionFolder, target, format) : link->SaveItem(conversionFolder, target, format);
    if (!sent)
        return Fail(QStringLiteral("the writer program failed: ") + link->LastError());
    if (ahead)
        m_pending =
            PendingItem{ItemName(), target.isEmpty(), m_engine.m_damagedAttachments, m_engine.m_failedAttachments};
    return true;
}

bool CItemExporter::SaveConvertedMessage(CBuiltMessage& message, bool ahead)
{
    const CExportSettings& settings = m_engine.m_export;
    const bool imap = settings.m_nSaveType == CExportSettings::kSaveTypeImap;
    // An upload run without a writer uploads the message as built: it is already the EML file
    // the writer would make of it.
    if (imap && !settings.m_bSingleStore && !m_engine.m_pstLink)
        return FinishAndStoreMessage(message);
    QString conversionFolder;
    if (!PrepareConversionFiles(message, conversionFolder))
        return false;
    if (settings.m_bSingleStore) {
        if (!SendToWriter(conversionFolder, QString(), WriterLink::Format::kPstStore, ahead))
            return false;
        // The item is in the store even when the next part cannot start.
        if (!ahead && settings.m_nPstSplit != 0)
            SplitPstBySize();
        return true;
    }
    const OutputFormat* format = OutputFormatOf(imap ? CExportSettings::kFormatEml : settings.m_nOutputFormat);
    if (!format)
        return Fail(QStringLiteral("unknown output format %1").arg(settings.m_nOutputFormat));
    const QString destination = settings.m_strOutputFolder + settings.m_strOutputSubfolder;
    if (format->code == CExportSettings::kFormatPdf)
        return ConvertToPdf(conversionFolder, destination);
    if (imap) {
        const QString temporary = conversionFolder + NumberedName(QStringLiteral("ORL0089433%1.eml"));
        QFile::remove(temporary);
        if (!SendToWriter(conversionFolder, temporary, format->writerFormat, false))
            return false;
        CBuiltMessage converted = CBuiltMessage::ReadFile(temporary);
        const bool stored = (!converted.IsEmpty() || Fail(QStringLiteral("the writer made no message"))) &&
                            FinishAndStoreMessage(converted);
        QFile::remove(temporary);
        return stored;
    }
    return SendToWriter(conversionFolder, destination + NumberedName(QString::fromLatin1(format->pattern)),
                        format->writerFormat, ahead);
}

bool CItemExporter::ConvertToPdf(const QString& conversionFolder, const QString& destination)
{
    const QString pdf = destination + NumberedName(QStringLiteral("%1.pdf"));
    const QString mhtml = destination + NumberedName(QStringLiteral("%1.MHT"));
    CPdfOutputTarget* output = m_engine.m_pPdfOutput;
    if (!output)
        return Fail(QStringLiteral("no PDF converter is set"));
    if (!output->BeginPdfOutput(pdf)) {
        // The queue broke during the run: every later item would fail the same way.
        const QString why = QStringLiteral("the PDF printer cannot be made ready: ") + output->LastError();
        Fail(why);
        BreakOutputIf(why);
        return false;
    }
    if (!output->PreparePdfPrint())
        return Fail(QStringLiteral("the PDF job cannot be prepared: ") + output->LastError());
    // The page is only a step on the way: it never stays in the destination.
    if (!SendToWriter(conversionFolder, mhtml, WriterLink::Format::kMhtml, false)) {
        QFile::remove(mhtml);
        return false;
    }
    if (!QFileInfo::exists(mhtml))
        return Fail(QStringLiteral("the writer made no MHTML file"));
    const bool taken = output->HtmlToPdf(mhtml, pdf);
    if (taken) {
        m_pagesOnTheirWay.insert(
            pdf, PendingItem{ItemName(), false, m_engine.m_damagedAttachments, m_engine.m_failedAttachments});
        m_bPageTakenOver = true;
    }
    CountEndedPdfPages();
    if (!taken && output->LastWasStopped()) {
        // Stop caught the page on its way: the item is not saved, and it did not fail.
        ++m_engine.m_exportCounts.m_nInterrupted;
        m_engine.m_exportCounts.m_bStopped = true;
        return false;
    }
    return taken || Fail(QStringLiteral("the PDF step failed: ") + output->LastError());
}

// Pages print while later items are converted: an item whose page was taken over is saved once
// its PDF is in place, failed when the page failed, and interrupted when Stop caught the page on
// its way. Until then it is not done.
void CItemExporter::CountEndedPdfPages()
{
    CPdfOutputTarget* output = m_engine.m_pPdfOutput;
    if (!output)
        return;
    for (const QString& pdf : output->TakePrintedPages()) {
        const PendingItem item = m_pagesOnTheirWay.take(pdf);
        CountOutcome(true, item.name, item.damagedAttachments, item.failedAttachments);
    }
    CExportCounts& counts = m_engine.m_exportCounts;
    for (const CPdfOutputTarget::FailedPage& page : output->TakeFailedPages()) {
        m_pagesOnTheirWay.remove(page.pdfPath);
        if (page.stopped) {
            ++counts.m_nInterrupted;
            counts.m_bStopped = true;
        } else {
            counts.AddFailure(page.pdfPath + QStringLiteral(": the PDF step failed: ") + page.reason);
        }
    }
}

bool CItemExporter::FinishAndStoreMessage(CBuiltMessage& message)
{
    const CExportSettings& settings = m_engine.m_export;
    if (IsFinishedType(m_engine.m_status.Type) && !FinishMessage(message))
        qCDebug(lcEngine) << "item" << m_strItemTitle << "stored unfinished";
    if (settings.m_nSaveType == CExportSettings::kSaveTypeImap)
        return UploadToImap(message);
    if (settings.m_bSingleStore)
        return StoreMessageInOeFolder(message);
    if (settings.m_nOutputTarget == CExportSettings::kTargetMbox)
        return AppendMessageToMbox(message);
    return WriteNumberedEml(message);
}

// Contacts, events, tasks and journal items are finished through a file of the work folder (a
// message in a file of its own is finished where it is); the files of the step go with the next
// item's.
bool CItemExporter::FinishMessage(CBuiltMessage& message)
{
    const CItemStatusRecord& status = m_engine.m_status;
    const QString folder = EnsureTempFolder(m_engine.m_strWorkFolder);
    if (folder.isEmpty())
        return false;
    CDirUtil::EmptyFolder(folder);
    if (message.InFile()) {
        const bool finished =
            FinishEmlWithCdo(folder, message.Path(), status.Text, status.Name, status.ItemTime, status.Type);
        QFile::remove(message.Path() + QLatin1Char('_'));
        return finished;
    }
    const QString path = CDirUtil::FilePath(folder, NewGuidName() + QLatin1String(".mht"));
    if (!CDirUtil::WriteNewFile(path, message.Bytes()) ||
        !FinishEmlWithCdo(folder, path, status.Text, status.Name, status.ItemTime, status.Type))
        return false;
    CBuiltMessage finished = CBuiltMessage::ReadFile(path);
    if (finished.IsEmpty())
        return false;
    message = std::move(finished);
    return true;
}

bool CItemExporter::UploadToImap(const CBuiltMessage& message)
{
    if (!m_engine.m_pImap)
        return Fail(QStringLiteral("no IMAP account is connected"));
    CEmailMessage email;
    if (!(message.InFile() ? email.LoadEml(message.Path()) : email.LoadBytes(message.Bytes())))
        return Fail(QStringLiteral("the message cannot be loaded for the upload"));
    // Contacts, events and tasks have no subject in their status record: theirs stays.
    if (!m_engine.m_status.Subject.isEmpty())
        email.SetSubject(m_engine.m_status.Subject);
    // A large message goes up from a file beside it, written as it is read.
    CBuiltMessage upload;
    if (email.HoldsLargeParts()) {
        const QString path = CDirUtil::FilePath(COlmEngine::ScratchFolderPath(), NewGuidName() + QLatin1String(".eml"));
        if (email.SaveEml(path))
            upload = CBuiltMessage::FromFile(path);
    } else {
        upload = CBuiltMessage(email.ToBytes());
    }
    const std::unique_ptr<QIODevice> bytes = upload.IsEmpty() ? nullptr : upload.Open();
    if (!bytes)
        return Fail(QStringLiteral("the message cannot be written for the upload"));
    if (!m_engine.m_pImap->AppendMessage(m_engine.m_export.m_strImapMailbox, *bytes))
        return Fail(QStringLiteral("the IMAP upload failed: ") + m_engine.m_pImap->LastErrorText());
    return true;
}

bool CItemExporter::WriteNumberedEml(CBuiltMessage& message)
{
    const CExportSettings& settings = m_engine.m_export;
    const QString target =
        settings.m_strOutputFolder + settings.m_strOutputSubfolder + NumberedName(QStringLiteral("%1.eml"));
    QString error;
    // Half a message is no message: a file that was not written whole goes.
    if (!message.MoveTo(target, &error))
        return Fail(QStringLiteral("cannot write ") + target + QStringLiteral(": ") + error);
    return true;
}

bool CItemExporter::AppendMessageToMbox(const CBuiltMessage& message)
{
    QFile* mbox = m_engine.m_mboxFile.get();
    if (!mbox || !mbox->isOpen() || !mbox->isWritable())
        return Fail(QStringLiteral("no MBOX file is open"));
    const std::unique_ptr<QIODevice> file = message.InFile() ? message.Open() : nullptr;
    if (message.InFile() && !file)
        return Fail(QStringLiteral("the message cannot be read"));
    const qint64 start = mbox->size();
    // Straight to the descriptor: a short write is tried again, so the system names the cause
    // (a full disk, a size limit) instead of the write stopping without one.
    QString error;
    const auto put = [mbox, &error](const QByteArray& data) {
        constexpr qsizetype kPiece = 65536;
        bool done = true;
        for (qsizetype at = 0; done && at < data.size(); at += kPiece)
            done = CDirUtil::WriteToDescriptor(
                mbox->handle(), QByteArray::fromRawData(data.constData() + at, std::min(kPiece, data.size() - at)),
                &error);
        return done;
    };
    // A message in a file goes in as it is read and quoted, a block at a time.
    constexpr qint64 kBlock = 1024 * 1024;
    CMboxQuoter quoter;
    bool written = true;
    bool read = true;
    if (!file) {
        // The separator, the message and the line end after it, together.
        QByteArray entry = kMboxSeparator;
        entry += quoter.Feed(message.Bytes());
        entry += quoter.Finish();
        entry += "\r\n";
        written = put(entry);
    } else {
        written = put(kMboxSeparator);
        while (written) {
            const QByteArray block = file->read(kBlock);
            read = !block.isEmpty() || file->atEnd();
            if (block.isEmpty())
                break;
            written = put(quoter.Feed(block));
        }
        written = written && read && put(quoter.Finish() + "\r\n");
    }
    if (written)
        return true;
    if (!read)
        error = QStringLiteral("the message cannot be read");
    // Half a message would run into the next one: the file goes back to where it began.
    if (!mbox->resize(start))
        return Fail(QStringLiteral("the MBOX file cannot be written (") + error +
                    QStringLiteral(") and cannot be cut back"));
    return Fail(QStringLiteral("the MBOX file cannot be written: ") + error);
}

bool CItemExporter::StoreMessageInOeFolder(const CBuiltMessage& message)
{
    if (m_engine.m_strStoreFolder.isEmpty())
        return Fail(QStringLiteral("no mail store folder is open"));
    QString error = QStringLiteral("the message cannot be read");
    if (!message.InFile()) {
        if (!CMailStore::Deliver(m_engine.m_strStoreFolder, message.Bytes(), &error))
            return Fail(error);
        return true;
    }
    const std::unique_ptr<QIODevice> file = message.Open();
    if (!file || !CMailStore::Deliver(m_engine.m_strStoreFolder, *file, message.Size(), &error))
        return Fail(error);
    return true;
}

QString CItemExporter::NextPstName()
{
    // "MAIL.PST" -> "MAIL_2.PST": a new part never writes into the one before.
    const QString name = m_engine.DefaultPstName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString part = QStringLiteral("_%1").arg(++m_nPstPart);
    if (dot < 0)
        return name + part;
    return name.left(dot) + part + name.mid(dot);
}

bool CItemExporter::StartPstPart(const QString& storeName, QString& why)
{
    CWriterLinkTarget* link = m_engine.m_pstLink;
    const QString& folder = m_engine.m_export.m_strOutputFolder;
    if (!link)
        why = QStringLiteral("no writer program is connected");
    else if (folder.size() >= WriterLink::OpenStore::kFolderUnits ||
             storeName.size() >= WriterLink::OpenStore::kFileNameUnits)
        why = QStringLiteral("the PST path is too long for the writer program");
    else if (!link->Start(folder, storeName, QString(), QString(), 0))
        why = QStringLiteral("Some problem occurs while saving: ") + link->LastError();
    else
        return true;
    return false;
}

bool CItemExporter::SelectPstFolder()
{
    CWriterLinkTarget* link = m_engine.m_pstLink;
    const CExportSettings& settings = m_engine.m_export;
    if (!link || settings.m_strPstFolderPath.size() >= WriterLink::SelectFolder::kPathUnits)
        return false;
    return link->SelectFolder(settings.m_strPstFolderPath,
                              FolderKindFromClass(m_engine.ContainerClassForFolder(settings.m_hPstFolderItem)));
}

bool CItemExporter::SplitPstBySize()
{
    const qint64 limit = SplitLimitOf(m_engine.m_export.m_nPstSplit);
    if (limit == 0 || m_engine.m_nPstSize < limit)
        return true;
    CWriterLinkTarget* link = m_engine.m_pstLink;
    if (!link) {
        BreakOutputIf(QStringLiteral("no writer program is connected"));
        return false;
    }
    link->CloseEngine();
    // The size replies of the new part count from nothing.
    m_engine.m_nPstSize = 0;
    QString why;
    if (StartPstPart(NextPstName(), why) && SelectPstFolder())
        return true;
    if (why.isEmpty())
        why = QStringLiteral("Some problem occurs while saving: the writer cannot select the folder: ") +
              link->LastError();
    link->CloseEngine();
    BreakOutputIf(why);
    return false;
}

CExportCounts CItemExporter::Run(const CExportSetup& setup, const QList<TreeItem>& folders)
{
    COlmEngine& engine = m_engine;
    engine.m_export = setup.m_settings;
    engine.m_pstLink = setup.m_pWriterLink;
    engine.m_pImap = setup.m_pImap;
    engine.m_pPdfOutput = setup.m_pPdfOutput;
    engine.m_pStatusLabel = setup.m_pStatusLabel;
    engine.m_messageFilter = setup.m_filter;
    engine.m_strStoreFolder.clear();
    engine.m_exportCounts = CExportCounts();
    const auto storeFolderOf = [&setup](TreeItem folder) {
        return setup.m_storeFolderOf ? setup.m_storeFolderOf(folder) : QString();
    };
    QString notStarted;
    if (!setup.m_strMboxPath.isEmpty() && !OpenMboxFile(setup.m_strMboxPath))
        notStarted = engine.m_exportCounts.m_failures.value(0);
    // The first folder's store folder is known before the start, so that a store inside the
    // folders the run empties is refused like any other output there.
    if (notStarted.isEmpty() && !folders.isEmpty())
        engine.m_strStoreFolder = storeFolderOf(folders.first());
    if (notStarted.isEmpty() && !BeginExportRun())
        notStarted = engine.m_exportCounts.m_failures.value(0);
    for (qsizetype i = 0; i < folders.size() && notStarted.isEmpty(); ++i) {
        if (i > 0)
            engine.m_strStoreFolder = storeFolderOf(folders[i]);
        if (!ExportFolder(folders[i]))
            break;
    }
    EndExportRun();
    CExportCounts counts = engine.m_exportCounts;
    counts.m_strNotStarted = notStarted;
    // Nothing of the owner's is reached after the run.
    engine.m_mboxFile.reset();
    engine.m_pstLink = nullptr;
    engine.m_pImap = nullptr;
    engine.m_pPdfOutput = nullptr;
    engine.m_pStatusLabel = nullptr;
    engine.m_messageFilter = {};
    engine.m_strStoreFolder.clear();
    return counts;
}
