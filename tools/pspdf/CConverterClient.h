#pragma once

#include <QString>

// The converter's side of the converter service (CConverterService): hands a job folder to the
// service of the run and waits for its answer.
class CConverterClient
{
public:
    enum class Outcome
    {
        Printed,
        Failed,  // `reason` says why
        Refused, // the converter prints the job itself (also when the service cannot be reached)
    };

    static Outcome Convert(const QString& socketPath, const QString& jobFolder, int timeLimitMs, QString& reason);
};
