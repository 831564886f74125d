#pragma once

#include "CFolderTreeTarget.h"
#include "COlmItemLocation.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CBuiltMessage;
class COlmEngine;
class COlmItemReader;
struct CExportCounts;
struct CExportSetup;

// The export road of one engine: each item of a listing without a grid is converted and handed
// to one output (the writer program, the IMAP account, the mail store, the MBOX file or numbered
// message files). The engine keeps the run's settings, targets and counts; this class holds the
// steps. Every item that does not reach its output is counted as failed; the reasons are kept.
class CItemExporter
{
public:
    explicit CItemExporter(COlmEngine& engine) : m_engine(engine) {}

    CItemExporter(const CItemExporter&) = delete;
    CItemExporter& operator=(const CItemExporter&) = delete;

    // Lends the setup to the engine for a run over the folders, and takes it back at the end.
    CExportCounts Run(const CExportSetup& setup, const QList<TreeItem>& folders);

    // The hand-offs of the listing.
    void HandOffMail(COlmItemReader& reader, const COlmItemLocation& location);
    void HandOffItem(const COlmItemLocation& location);
    // The "Saving Folder : " line for the item about to be handed off.
    void ShowSavingStatus(const QString& title);
    // An entry of the folder that cannot be extracted or read never reaches an output.
    void CountUnreadableEntry(const COlmItemLocation& location);

    // True when the run could not start: the listing stops.
    bool Halted() const { return m_bHalted; }

    // A folder path of the archive as a relative output path, one sanitised name per level as
    // the folder tree shows it, ending with "/"; names that could leave the output folder are
    // changed.
    static QString OutputSubfolderOf(const QString& folderPath);
    // A name as one level of an output path: characters that a path or a file system would take
    // otherwise are changed, blanks around it dropped; empty when nothing is left.
    static QString SafeFolderName(QString name);

private:
    // Checks the settings and targets and starts the counts; false (with the reason as the
    // first failure) when the run cannot start. A PST save starts the writer here.
    bool BeginExportRun();
    // Exports every item of the folder: sets the folder's targets, then lists it without a grid.
    // False when the run was stopped or cannot go on.
    bool ExportFolder(TreeItem folder);
    // Closes what BeginExportRun opened (the writer of a PST save, the MBOX file).
    void EndExportRun();
    // Opens the MBOX file of a run for appending; false with the reason as a failure.
    bool OpenMboxFile(const QString& path);

    // The hand-offs of a message built in memory. With ahead set, a PST store or a conversion
    // waits for the writer's answer as the pending item: the next item is built meanwhile.
    bool SaveConvertedMessage(CBuiltMessage& message, bool ahead);
    bool FinishAndStoreMessage(CBuiltMessage& message);
    bool AppendMessageToMbox(const CBuiltMessage& message);
    bool StoreMessageInOeFolder(const CBuiltMessage& message);
    // Starts a new PST part once the writer reported the split size; false when it cannot, which
    // ends the run.
    bool SplitPstBySize();
    // Once the output broke (the disk is full, the writer program ended) the later items are not
    // tried: each is counted, as failed or as left out by the filter, and the run goes on counting.
    bool IsOutputBroken() const;

    // An item the writer works on while the next one is built, with what its warning names.
    struct PendingItem
    {
        QString name; // for the reason when it fails
        bool store;   // stored into the PST: a split may follow
        QStringList damagedAttachments;
        QStringList failedAttachments;
    };

    void Dispatch(CBuiltMessage& message);
    void CountOutcome(bool saved, const QString& item, const QStringList& damaged, const QStringList& failed);
    void CompletePendingItem();
    void MakeOutputDurable();
    // A saved item whose attachments are damaged or missing is counted with a warning.
    void WarnOfLostAttachments(const QString& item, const QStringList& damaged, const QStringList& failed);
    void CountConversionFailure(const QString& what);
    bool CountUntried(const COlmItemReader& reader);
    bool Fail(const QString& why);
    bool FailItem(const QString& item, const QString& why);
    // The save folder and the item's title, as reasons name the item.
    QString ItemName() const;
    QString BrokenCause(const QString& why) const;
    void BreakOutputIf(const QString& cause);
    QString OutputFolder() const;
    QString PrepareFolderOutput();
    void RemoveHandOffFiles();
    QString NumberedName(const QString& pattern) const;
    QString NextPstName();
    bool StartsPstStore(QString& why);
    bool StartPstPart(const QString& storeName, QString& why);
    bool SelectPstFolder();
    bool PrepareConversionFiles(CBuiltMessage& message, QString& conversionFolder);
    bool FailHandOffFile(const QString& what, const QString& error, const QString& folder);
    bool SendToWriter(const QString& conversionFolder, const QString& target, int format, bool ahead);
    bool IsPdfRun() const;
    bool BeginPdfRun(QString& why);
    bool ConvertToPdf(const QString& conversionFolder, const QString& number);
    void CountEndedPdfPages();
    bool FinishMessage(CBuiltMessage& message);
    bool UploadToImap(const CBuiltMessage& message);
    bool WriteNumberedEml(CBuiltMessage& message);
    bool IsOutputFolderAllowed(QString& why) const;

    COlmEngine& m_engine;
    QString m_strItemTitle; // the subject or title of the item being saved, for reasons
    // The reason of the last failure of the output, from which BrokenCause judges it (a file handed
    // to the writer is judged by its own folder).
    QString m_strLastWhy;
    // The items of the folder being listed are not tried, for this reason (its output folder
    // cannot be made, the store refuses the folder).
    QString m_strFolderNotSaved;
    int m_nPstPart = 1;
    bool m_bHalted = false;
    std::optional<PendingItem> m_pending;
    // The items whose PDF page the chain took over and has not ended yet, by PDF path.
    QHash<QString, PendingItem> m_pagesOnTheirWay;
    // The item being dispatched went to the PDF chain: it is counted when its page ends.
    bool m_bPageTakenOver = false;
};
