#pragma once

#include "CWriterLinkTarget.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// A writer link held in memory, for tests: it records every command with what the writer would
// have found on disk at that moment (the conversion file and the status file), answers as told
// and, for a conversion, writes the target as the writer would (a copy of the conversion file).
class CMemoryWriterLink : public CWriterLinkTarget
{
public:
    struct Call
    {
        QString command; // "Start", "SelectFolder", "SaveItem", "CloseEngine"
        QStringList texts;
        int number = 0; // the folder kind, the format or the flag
        QByteArray conversionFile;
        QByteArray statusFile;
    };

    bool Start(const QString& destinationFolder, const QString& storeName, const QString& third, const QString& fourth,
               quint8 flag) override;
    bool SelectFolder(const QString& folderPath, int folderKind) override;
    bool SaveItem(const QString& conversionFolder, const QString& targetPath, int format) override;
    // The whole command runs in the first half, the answer is kept for the second.
    bool SendSaveItem(const QString& conversionFolder, const QString& targetPath, int format) override;
    bool AwaitSaveItem() override;
    void CloseEngine() override;
    QString LastError() const override { return m_strLastError; }
    bool HasEnded() const override { return m_bEnded; }

    QList<Call> Calls(const QString& command) const;

    QList<Call> m_calls;
    bool m_bStartResult = true;
    bool m_bSelectResult = true;
    bool m_bSaveResult = true;
    bool m_bWriteTargets = true; // a conversion leaves its target file
    bool m_bEnded = false;       // the writer is gone
    QString m_strLastError;
    // Runs inside each SaveItem, before it answers: where a test sends the writer's replies.
    std::function<void(const Call&)> m_onSaveItem;
    int m_nAwaited = 0; // answers taken by AwaitSaveItem

private:
    bool m_bSentResult = false;
};
