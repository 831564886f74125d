#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Our own small print spooler for the PDF queue. It never touches the system's printers: its
// printers, drivers, ports, monitors and default printer live in a per-user state file, written
// whole and atomically. A job sent to a printer runs the command of the printer's port with
// the job on standard input. Operations answer with the system error codes their callers test
// (0 success); tests can make any operation fail with a code of their choice.
class CPdfSpooler
{
public:
    static constexpr int kSuccess = 0;
    static constexpr int kErrorFileNotFound = 2;
    static constexpr int kErrorAccessDenied = 5;
    static constexpr int kErrorGenFailure = 31;
    static constexpr int kErrorAlreadyExists = 183;
    static constexpr int kErrorTimeout = 1460;
    static constexpr int kErrorRpcUnavailable = 1722;
    static constexpr int kErrorUnknownPort = 1796;
    static constexpr int kErrorUnknownDriver = 1797;
    static constexpr int kErrorInvalidPrinterName = 1801;
    static constexpr int kErrorUnknownMonitor = 3000;

    enum class Operation
    {
        OpenPrinter,
        AddPrinter,
        DeletePrinter,
        PurgePrinter,
        GetPrinter,
        SetPrinter,
        AddDriver,
        DeleteDriver,
        DriverFolder,
        EnumMonitors,
        AddMonitor,
        DeleteMonitor,
        OpenMonitor,
        AddPort,
        DeletePort,
        OpenPortSettings,
        SetPortSettings,
        GetDefaultPrinter,
        SetDefaultPrinter,
        SendJob
    };

    struct Printer
    {
        QString name, port, driver, printProcessor, dataType;
        int attributes = 0, priority = 0, defaultPriority = 0;
        // The paper size of the default device mode; 0 when the printer has none.
        int paperSize = 0;
    };
    struct Driver
    {
        int version = 0;
        QString name, driverPath, dataFile, configFile, helpFile, defaultDataType;
        QStringList dependentFiles;
    };
    struct Monitor
    {
        QString name, library;
    };

    explicit CPdfSpooler(const QString& statePath);

    QString StatePath() const { return m_strStatePath; }

    int OpenPrinter(const QString& name);
    int AddPrinter(const Printer& printer);
    int DeletePrinter(const QString& name);
    int PurgePrinter(const QString& name);
    int GetPrinter(const QString& name, Printer& printer);
    int SetPrinter(const Printer& printer);
    int AddDriver(const Driver& driver);
    int DeleteDriver(const QString& name);
    // The folder that installed drivers' files go to, created when missing.
    int GetPrinterDriverFolder(QString& folder);
    int EnumMonitors(QList<Monitor>& monitors);
    int AddMonitor(const Monitor& monitor);
    int DeleteMonitor(const QString& name);
    // The monitor's transfer channel; then AddPort through it.
    int OpenMonitor(const QString& name);
    int AddPort(const QString& monitor, const QString& port);
    int DeletePort(const QString& port);
    // The port's settings (its command and the values the monitor reads).
    int OpenPortSettings(const QString& port);
    int SetPortSettings(const QString& port, const QJsonObject& values);
    QJsonObject PortSettings(const QString& port);
    int GetDefaultPrinter(QString& name);
    int SetDefaultPrinter(const QString& name);
    // Runs the command of the printer's port with the job on standard input and waits for it,
    // at most timeoutMs; kSuccess when the command ended with status 0. A job of a job folder
    // tells the command that folder (kPdfJobFolderVariable).
    int SendJob(const QString& printer, const QByteArray& job, int timeoutMs, const QString& jobFolder = {});

    // Test hooks: an operation answers `code` until cleared; an unreachable spooler answers
    // kErrorRpcUnavailable to everything.
    void InjectError(Operation operation, int code);
    void ClearInjectedErrors();
    void SetUnavailable(bool unavailable);

private:
    int Injected(Operation operation) const;
    QJsonObject Load() const;
    bool Store(const QJsonObject& state);
    static int IndexByName(const QJsonArray& list, const QString& name);

    QString m_strStatePath;
    QHash<int, int> m_injected;
    bool m_bUnavailable = false;
};
