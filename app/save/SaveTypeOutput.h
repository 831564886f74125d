#pragma once

#include <QString>

struct CExportSettings;

// How each save type of the save wizard reaches the engine. The wizard's codes and the
// engine's m_nSaveType are different numberings: they meet only in this table.
struct SaveTypeOutput
{
    enum class Road
    {
        Files,  // numbered message files in the destination folder
        Mbox,   // one MBOX file in the destination folder
        Store,  // the mail store below the destination folder
        Writer, // numbered files converted by the writer program
        Pst,    // the writer program's store
        Imap,   // an IMAP account
        Pdf     // the writer's MHTML, then Ghostscript
    };

    int m_nSaveType = 0;
    Road m_road = Road::Files;
    int m_nOutputFormat = 0;
};

// The row of a save type; null for a code the wizard does not produce.
const SaveTypeOutput* FindSaveTypeOutput(int saveType);
// Applies the row to fresh export settings (every field the row does not name keeps its default).
void ApplySaveTypeOutput(const SaveTypeOutput& output, CExportSettings& settings);
