#pragma once

#include <QString>

// What a command to the writer came to: carried out, or not, with the reason that the answer
// frame gives the viewer.
struct WriterResult
{
    bool done = false;
    QString reason;

    static WriterResult Done() { return {true, QString()}; }
    static WriterResult Failed(const QString& reason) { return {false, reason}; }
};
