#include "CItemExporter.h"

#include "CDirUtil.h"
#include "CEmailMessage.h"
#include "CImapUploadTarget.h"
#include "CLabelTarget.h"
#include "CMailStore.h"
#include "COlmEngine.h"
#include "CPdfOutputTarget.h"
#include "CWriterLinkTarget.h"
#include "EmlFinishing.h"
#include "EngineLog.h"
#include "FolderPathText.h"
#include "NumericText.h"
#include "OlmFolderClass.h"
#include "TempFolder.h"
#include "WriterLinkProtocol.h"
#include "ZipRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

const QString kConversionFile = QStringLiteral("EmlFile.Eml");
const QString kStatusFile = QStringLiteral("11comtextqz.t");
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
    static const OutputFormat kFormats[] = {
        {0, "%1.txt", 0},  {1, "%1.rtf", 1},   {3, "%1.msg", 9},       {4, "%1.doc", 4},
        {5, "%1.HTML", 5}, {10, "%1.mht", 10}, {1024, "%1.eml", 1024}, {2001, "%1.pdf", 10},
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

bool WriteUtf16Le(const QString& path, const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written)
        file.remove();
    return written;
}

bool ReadWholeFile(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// A file that must be replaced: gone before the new one comes, so an old copy never stands in.
bool RemoveOld(const QString& path)
{
    return !QFileInfo::exists(path) && !QFileInfo(path).isSymLink() ? true : QFile::remove(path);
}

// mboxrd: every line that starts with any number of ">" and "From " gets one more ">", so that a
// reader takes no line of the message for a separator and can take the quoting off again.
QByteArray QuotedForMbox(const QByteArray& message)
{
    QByteArray out;
    out.reserve(message.size() + message.size() / 64);
    qsizetype start = 0;
    while (start < message.size()) {
        qsizetype end = message.indexOf('\n', start);
        end = end < 0 ? message.size() : end + 1;
        qsizetype i = start;
        while (i < end && message[i] == '>')
            ++i;
        if (end - i >= 5 && message.mid(i, 5) == "From ")
            out += '>';
        out.append(message.constData() + start, end - start);
        start = end;
    }
    return out;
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

QString CItemExporter::OutputSubfolderOf(const QString& folderPath)
{
    QStringList names;
    for (QString level : GetPathLevels(folderPath + QLatin1Char('\\'))) {
        level = CapitalizeWords(level);
        for (QChar& c : level) {
            if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c == QLatin1Char(':') ||
                c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<') ||
                c == QLatin1Char('>') || c == QLatin1Char('|'))
                c = QLatin1Char('_');
        }
        level = level.trimmed();
        // "." and ".." would name the folder itself or its parent; a leading dot hides the folder.
        if (level.startsWith(QLatin1Char('.')))
            level[0] = QLatin1Char('_');
        if (level.isEmpty())
            continue;
        names << level.left(200);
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
    QString why;
    if (!IsOutputFolderAllowed(why)) {
        m_engine.m_exportCounts.AddFailure(why);
        m_bHalted = true;
        return false;
    }
    if (m_engine.m_export.m_bPstSave && m_engine.m_export.m_bSingleStore && !StartPstPart(m_engine.DefaultPstName())) {
        m_bHalted = true;
        return false;
    }
    if (IsPdfRun() && !BeginPdfRun()) {
        m_bHalted = true;
        return false;
    }
    return true;
}

bool CItemExporter::IsPdfRun() const
{
    const CExportSettings& settings = m_engine.m_export;
    return settings.m_bPstSave && !settings.m_bSingleStore && settings.m_nSaveType != CExportSettings::kSaveTypeImap &&
           settings.m_nOutputFormat == CExportSettings::kFormatPdf;
}

// Ghostscript and the PDF queue are checked once, so a broken chain stops the run with its
// reason instead of failing every item.
bool CItemExporter::BeginPdfRun()
{
    if (!m_engine.m_pPdfOutput) {
        m_engine.m_exportCounts.AddFailure(QStringLiteral("no PDF converter is set"));
        return false;
    }
    if (!m_engine.m_pPdfOutput->BeginPdfRun()) {
        m_engine.m_exportCounts.AddFailure(QStringLiteral("PDF output cannot start: ") +
                                           m_engine.m_pPdfOutput->LastError());
        return false;
    }
    return true;
}

void CItemExporter::EndExportRun()
{
    if (m_engine.m_export.m_bPstSave && m_engine.m_export.m_bSingleStore && m_engine.m_pstLink)
        m_engine.m_pstLink->CloseEngine();
    if (m_engine.m_mboxFile)
        m_engine.m_mboxFile->close();
    m_engine.m_exportCounts.m_bStopped = m_engine.m_exportCounts.m_bStopped || m_bHalted;
    m_bHalted = false;
}

bool CItemExporter::OpenMboxFile(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    // Unbuffered: a failed write is seen at once and cut back before the next message.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        m_engine.m_exportCounts.AddFailure(path + QStringLiteral(": ") + file->errorString());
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
    if (!settings.m_strOutputFolder.isEmpty() &&
        !QDir().mkpath(settings.m_strOutputFolder + settings.m_strOutputSubfolder)) {
        m_engine.m_exportCounts.AddFailure(settings.m_strOutputFolder + settings.m_strOutputSubfolder +
                                           QStringLiteral(": the folder cannot be made"));
        return true;
    }
    // Mailboxes are named as the folder tree shows the folders.
    QStringList levels = GetPathLevels(path);
    for (QString& level : levels)
        level = CapitalizeWords(level);
    settings.m_strImapMailbox = levels.join(QLatin1Char('/'));
    if (settings.m_bPstSave) {
        settings.m_strPstFolderPath = path;
        settings.m_hPstFolderItem = folder;
        if (settings.m_bSingleStore && !SelectPstFolder()) {
            m_engine.m_exportCounts.AddFailure(path + QStringLiteral(": the writer cannot select the folder: ") +
                                               (m_engine.m_pstLink ? m_engine.m_pstLink->LastError() : QString()));
            return true;
        }
    }
    m_engine.ListFolderItems(folder, nullptr, false, nullptr);
    const bool stopped = m_engine.PumpSaysStop();
    m_engine.m_exportCounts.m_bStopped = m_engine.m_exportCounts.m_bStopped || stopped;
    return !stopped;
}

void CItemExporter::ShowSavingStatus(const QString& title)
{
    m_strItemTitle = title;
    if (m_engine.m_pStatusLabel)
        m_engine.m_pStatusLabel->SetText(QStringLiteral("Saving Folder : ") + m_engine.m_export.m_strSaveFolderName +
                                         title);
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
    const QString eml = m_engine.OpenItem(ItemKindMail, location);
    if (eml.isEmpty()) {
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
    Dispatch(eml);
}

void CItemExporter::HandOffItem(const COlmItemLocation& location)
{
    const QString title = m_strItemTitle;
    const QString eml = m_engine.OpenItem(m_engine.m_reader.m_nKind, location);
    m_strItemTitle = title;
    if (eml.isEmpty()) {
        CountConversionFailure(title);
        return;
    }
    ++m_engine.m_nSavedItems;
    Dispatch(eml);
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
}

bool CItemExporter::Dispatch(const QString& emlPath)
{
    const CExportSettings& settings = m_engine.m_export;
    const bool saved = settings.m_nSaveType == CExportSettings::kSaveTypeImap || settings.m_bPstSave
                           ? SaveConvertedItem(emlPath)
                           : FinishAndStoreEml(emlPath);
    if (saved) {
        ++m_engine.m_exportCounts.m_nSaved;
        WarnOfLostAttachments();
    }
    return saved;
}

void CItemExporter::WarnOfLostAttachments()
{
    QStringList why;
    const auto quoted = [](const QStringList& names) -> QString {
        return QLatin1Char('"') + names.join(QStringLiteral("\", \"")) + QLatin1Char('"');
    };
    if (!m_engine.m_damagedAttachments.isEmpty())
        why << QStringLiteral("damaged in the archive, kept as far as they could be read: ") +
                   quoted(m_engine.m_damagedAttachments);
    if (!m_engine.m_failedAttachments.isEmpty())
        why << QStringLiteral("not found or not readable in the archive, left out: ") +
                   quoted(m_engine.m_failedAttachments);
    if (why.isEmpty())
        return;
    const QString item = ItemName();
    qCDebug(lcEngine) << "item" << item << "saved with attachments" << why;
    m_engine.m_exportCounts.AddWarning(item + QStringLiteral(": attachments ") + why.join(QStringLiteral("; ")));
}

// The save folder and the item's title, as reasons name the item.
QString CItemExporter::ItemName() const
{
    return m_engine.m_export.m_strSaveFolderName +
           (m_strItemTitle.isEmpty() ? QString() : QStringLiteral(" \"") + m_strItemTitle + QLatin1Char('"'));
}

bool CItemExporter::Fail(const QString& why)
{
    const QString item = ItemName();
    qCDebug(lcEngine) << "item" << item << "not saved:" << why;
    m_engine.m_exportCounts.AddFailure(item + QStringLiteral(": ") + why);
    return false;
}

QString CItemExporter::NumberedName(const QString& pattern) const
{
    return pattern.arg(m_engine.m_nSavedItems);
}

// The conversion file and the status file of the item, both new: a copy that failed must not
// leave the previous item's files for the writer.
bool CItemExporter::PrepareConversionFiles(const QString& emlPath, QString& conversionFolder)
{
    conversionFolder = EnsureTempFolder(m_engine.m_strWorkFolder);
    const QString conversion = conversionFolder + kConversionFile;
    if (conversionFolder.isEmpty() || !RemoveOld(conversion) || !QFile::copy(emlPath, conversion))
        return Fail(QStringLiteral("the conversion file cannot be written"));
    const QString statusFolder = GetAppTempFolder();
    const QString status = statusFolder + kStatusFile;
    if (statusFolder.isEmpty() || !RemoveOld(status) || !WriteUtf16Le(status, m_engine.m_status.Format())) {
        QFile::remove(conversion);
        return Fail(QStringLiteral("the status file cannot be written"));
    }
    return true;
}

bool CItemExporter::SendToWriter(const QString& conversionFolder, const QString& target, int format)
{
    if (!m_engine.m_pstLink)
        return Fail(QStringLiteral("no writer program is connected"));
    // The writer's fields hold 300 units with the terminator; a longer path is never cut.
    if (conversionFolder.size() >= WriterLink::SaveItem::kFolderUnits ||
        target.size() >= WriterLink::SaveItem::kTargetUnits)
        return Fail(QStringLiteral("the path is too long for the writer program: ") +
                    (target.size() >= WriterLink::SaveItem::kTargetUnits ? target : conversionFolder));
    if (!m_engine.m_pstLink->SaveItem(conversionFolder, target, format))
        return Fail(QStringLiteral("the writer program failed: ") + m_engine.m_pstLink->LastError());
    return true;
}

bool CItemExporter::SaveConvertedItem(const QString& emlPath)
{
    const CExportSettings& settings = m_engine.m_export;
    const bool imap = settings.m_nSaveType == CExportSettings::kSaveTypeImap;
    // An upload run without a writer uploads the message as built: it is already the EML file
    // the writer would make of it.
    if (imap && !settings.m_bSingleStore && !m_engine.m_pstLink)
        return FinishAndStoreEml(emlPath);
    QString conversionFolder;
    if (!PrepareConversionFiles(emlPath, conversionFolder))
        return false;
    if (settings.m_bSingleStore) {
        if (!SendToWriter(conversionFolder, QString(), 3))
            return false;
        if (settings.m_nPstSplit != 0 && !SplitPstBySize()) {
            m_bHalted = true;
            m_engine.m_exportCounts.m_bStopped = true;
        }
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
        const bool stored = SendToWriter(conversionFolder, temporary, format->writerFormat) &&
                            (QFileInfo::exists(temporary) || Fail(QStringLiteral("the writer made no message"))) &&
                            FinishAndStoreEml(temporary);
        QFile::remove(temporary);
        return stored;
    }
    return SendToWriter(conversionFolder, destination + NumberedName(QString::fromLatin1(format->pattern)),
                        format->writerFormat);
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
        m_bHalted = true;
        return Fail(QStringLiteral("the PDF printer cannot be made ready: ") + output->LastError());
    }
    if (!output->PreparePdfPrint())
        return Fail(QStringLiteral("the PDF job cannot be prepared: ") + output->LastError());
    if (!SendToWriter(conversionFolder, mhtml, CExportSettings::kFormatMhtml))
        return false;
    if (!QFileInfo::exists(mhtml))
        return Fail(QStringLiteral("the writer made no MHTML file"));
    if (!output->HtmlToPdf(mhtml, pdf))
        return Fail(QStringLiteral("the PDF step failed: ") + output->LastError());
    QFile::remove(mhtml);
    return true;
}

bool CItemExporter::FinishAndStoreEml(const QString& emlPath)
{
    const CItemStatusRecord& status = m_engine.m_status;
    const CExportSettings& settings = m_engine.m_export;
    if (IsFinishedType(status.Type) && !FinishEmlWithCdo(EnsureTempFolder(m_engine.m_strWorkFolder), emlPath,
                                                         status.Text, status.Name, status.ItemTime, status.Type))
        qCDebug(lcEngine) << "item" << m_strItemTitle << "stored unfinished";
    if (settings.m_nSaveType == CExportSettings::kSaveTypeImap)
        return UploadToImap(emlPath);
    if (settings.m_bSingleStore)
        return StoreEmlInOeFolder(emlPath);
    if (settings.m_nOutputTarget == CExportSettings::kTargetMbox)
        return AppendToMbox(emlPath);
    return CopyNumberedEml(emlPath);
}

bool CItemExporter::UploadToImap(const QString& emlPath)
{
    if (!m_engine.m_pImap)
        return Fail(QStringLiteral("no IMAP account is connected"));
    CEmailMessage message;
    if (!message.LoadEml(emlPath))
        return Fail(QStringLiteral("the message cannot be loaded for the upload"));
    // Contacts, events and tasks have no subject in their status record: theirs stays.
    if (!m_engine.m_status.Subject.isEmpty())
        message.SetSubject(m_engine.m_status.Subject);
    const QByteArray bytes = message.ToBytes();
    if (bytes.isEmpty())
        return Fail(QStringLiteral("the message cannot be written for the upload"));
    if (!m_engine.m_pImap->AppendMessage(m_engine.m_export.m_strImapMailbox, bytes))
        return Fail(QStringLiteral("the IMAP upload failed: ") + m_engine.m_pImap->LastErrorText());
    return true;
}

bool CItemExporter::CopyNumberedEml(const QString& emlPath)
{
    const CExportSettings& settings = m_engine.m_export;
    const QString target =
        settings.m_strOutputFolder + settings.m_strOutputSubfolder + NumberedName(QStringLiteral("%1.eml"));
    if (!RemoveOld(target) || !QFile::copy(emlPath, target))
        return Fail(QStringLiteral("cannot write ") + target);
    return true;
}

bool CItemExporter::AppendToMbox(const QString& emlPath)
{
    QFile* mbox = m_engine.m_mboxFile.get();
    if (!mbox || !mbox->isOpen() || !mbox->isWritable())
        return Fail(QStringLiteral("no MBOX file is open"));
    QByteArray message;
    if (!ReadWholeFile(emlPath, message))
        return Fail(QStringLiteral("the message cannot be read"));
    const qint64 start = mbox->size();
    QByteArray entry = kMboxSeparator;
    entry += QuotedForMbox(message);
    entry += "\r\n";
    constexpr qint64 kBlock = 65536;
    bool written = true;
    for (qint64 at = 0; written && at < entry.size(); at += kBlock) {
        const qint64 count = std::min(kBlock, qint64(entry.size()) - at);
        written = mbox->write(entry.constData() + at, count) == count;
    }
    if (written && mbox->flush())
        return true;
    // Half a message would run into the next one: the file goes back to where it began.
    const QString error = mbox->errorString();
    if (!mbox->resize(start))
        return Fail(QStringLiteral("the MBOX file cannot be written (") + error +
                    QStringLiteral(") and cannot be cut back"));
    return Fail(QStringLiteral("the MBOX file cannot be written: ") + error);
}

bool CItemExporter::StoreEmlInOeFolder(const QString& emlPath)
{
    if (m_engine.m_strStoreFolder.isEmpty())
        return Fail(QStringLiteral("no mail store folder is open"));
    QByteArray message;
    if (!ReadWholeFile(emlPath, message))
        return Fail(QStringLiteral("the message cannot be read"));
    QString error;
    if (!CMailStore::Deliver(m_engine.m_strStoreFolder, message, &error))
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

bool CItemExporter::StartPstPart(const QString& storeName)
{
    CWriterLinkTarget* link = m_engine.m_pstLink;
    const QString& folder = m_engine.m_export.m_strOutputFolder;
    if (!link)
        return Fail(QStringLiteral("no writer program is connected"));
    if (folder.size() >= WriterLink::OpenStore::kFolderUnits ||
        storeName.size() >= WriterLink::OpenStore::kFileNameUnits)
        return Fail(QStringLiteral("the PST path is too long for the writer program"));
    if (!link->Start(folder, storeName, QString(), QString(), 0))
        return Fail(QStringLiteral("Some problem occurs while saving: ") + link->LastError());
    return true;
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
    if (!link)
        return Fail(QStringLiteral("no writer program is connected"));
    link->CloseEngine();
    // The size replies of the new part count from nothing.
    m_engine.m_nPstSize = 0;
    if (StartPstPart(NextPstName()) && SelectPstFolder())
        return true;
    Fail(QStringLiteral("Some problem occurs while saving"));
    link->CloseEngine();
    return false;
}
