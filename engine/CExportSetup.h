#pragma once

#include "CExportSettings.h"
#include "CFolderTreeTarget.h"

#include <QDateTime>
#include <QString>

#include <functional>

class CImapUploadTarget;
class CLabelTarget;
class CPdfOutputTarget;
class CWriterLinkTarget;

// Everything one export run of an engine borrows from its owner: the choices and the outputs.
// The engine holds none of it once the run has ended.
struct CExportSetup
{
    // Asked for each item with its sender, recipients, subject, local date and message class;
    // false leaves the item out. Unset, every item passes.
    using MessageFilter = std::function<bool(const QString& from, const QString& to, const QString& subject,
                                             const QDateTime& date, const QString& messageClass)>;

    CExportSettings m_settings;
    // The writer program of a PST save or a conversion run.
    CWriterLinkTarget* m_pWriterLink = nullptr;
    // The connected account of an upload run.
    CImapUploadTarget* m_pImap = nullptr;
    // Turns the writer's MHTML files into the PDF files of a PDF run; a PDF run needs it.
    CPdfOutputTarget* m_pPdfOutput = nullptr;
    // Where "Saving Folder : " lines go while the run goes on.
    CLabelTarget* m_pStatusLabel = nullptr;
    // The MBOX file that a run with m_nOutputTarget 5 appends to; opened by the run.
    QString m_strMboxPath;
    // The mail store folder (a path from CMailStore) the items of a folder go into; unset: none.
    std::function<QString(TreeItem folder)> m_storeFolderOf;
    MessageFilter m_filter;
};
