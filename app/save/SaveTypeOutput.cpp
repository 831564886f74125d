/*
 * Maps each save type code of the save wizard to a road and an output format in one fixed table.
 * FindSaveTypeOutput searches the table in order, and ApplySaveTypeOutput writes a row's format
 * and road-dependent settings into the export settings.
 */
#include "SaveTypeOutput.h"

#include "CExportSettings.h"
#include "CSaveChoices.h"

#include <iterator>

namespace {

using Road = SaveTypeOutput::Road;

// A lookup returns the first row with the code, so the order matters only for a code listed twice.
const SaveTypeOutput kOutputs[] = {
    {CSaveChoices::kPst, Road::Pst, CExportSettings::kFormatMsg},
    {CSaveChoices::kMsg, Road::Writer, CExportSettings::kFormatMsg},
    {CSaveChoices::kStore, Road::Store, CExportSettings::kFormatEml},
    {CSaveChoices::kEml, Road::Files, CExportSettings::kFormatEml},
    {CSaveChoices::kMbox, Road::Mbox, CExportSettings::kFormatEml},
    {CSaveChoices::kImap, Road::Imap, CExportSettings::kFormatEml},
    {CSaveChoices::kTxt, Road::Writer, CExportSettings::kFormatText},
    {CSaveChoices::kRtf, Road::Writer, CExportSettings::kFormatRtf},
    {CSaveChoices::kDoc, Road::Writer, CExportSettings::kFormatDoc},
    {CSaveChoices::kHtml, Road::Writer, CExportSettings::kFormatHtml},
    {CSaveChoices::kMhtml, Road::Writer, CExportSettings::kFormatMhtml},
    {CSaveChoices::kPdf, Road::Pdf, CExportSettings::kFormatPdf},
};

} // namespace

const SaveTypeOutput* FindSaveTypeOutput(int saveType)
{
    for (const SaveTypeOutput& output : kOutputs) {
        if (output.m_nSaveType == saveType)
            return &output;
    }
    // An unknown code gives null, and Run then returns false without starting.
    return nullptr;
}

void ApplySaveTypeOutput(const SaveTypeOutput& output, CExportSettings& settings)
{
    settings.m_nOutputFormat = output.m_nOutputFormat;
    // Files needs only the format; Writer and Pdf set the PST-save flag, and Pst sets it together
    // with the single-store flag.
    switch (output.m_road) {
    case Road::Files:
        break;
    case Road::Mbox:
        settings.m_nOutputTarget = CExportSettings::kTargetMbox;
        break;
    case Road::Store:
        settings.m_bSingleStore = true;
        break;
    case Road::Writer:
    case Road::Pdf:
        settings.m_bPstSave = true;
        break;
    case Road::Pst:
        settings.m_bPstSave = true;
        settings.m_bSingleStore = true;
        break;
    case Road::Imap:
        settings.m_nSaveType = CExportSettings::kSaveTypeImap;
        break;
    }
}
