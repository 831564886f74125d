/*
 * The spooler keeps all of its state in one JSON object in the state file: arrays of printers,
 * drivers, ports and monitors, each entry found by its "name" field, plus the default printer's
 * name. Every operation except PortSettings first asks Injected whether a test hook set a code for
 * it. It then loads the whole file, changes its own copy and stores it whole, so an operation that
 * returns early leaves the file untouched. SendJob joins the records: printer, then its port's
 * "Command" setting, which it runs with the job on standard input.
 */
#include "CPdfSpooler.h"

#include "PdfLogging.h"
#include "PdfPaths.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSaveFile>

namespace {

// Top-level keys of the state object; an entry inside each array is matched by its kName field.
const QLatin1String kPrinters("printers");
const QLatin1String kDrivers("drivers");
const QLatin1String kPorts("ports");
const QLatin1String kMonitors("monitors");
const QLatin1String kDefault("defaultPrinter");
const QLatin1String kName("name");

// Writes each Printer field under a key of the same name; PrinterFromJson reads those same keys
// back, so the two must change together.
QJsonObject PrinterToJson(const CPdfSpooler::Printer& p)
{
    return {{kName, p.name},
            {QLatin1String("port"), p.port},
            {QLatin1String("driver"), p.driver},
            {QLatin1String("printProcessor"), p.printProcessor},
            {QLatin1String("dataType"), p.dataType},
            {QLatin1String("attributes"), p.attributes},
            {QLatin1String("priority"), p.priority},
            {QLatin1String("defaultPriority"), p.defaultPriority},
            {QLatin1String("paperSize"), p.paperSize}};
}

// A key that is missing from the record reads as an empty string or 0, because toString and toInt
// fall back to those for undefined values.
CPdfSpooler::Printer PrinterFromJson(const QJsonObject& o)
{
    CPdfSpooler::Printer p;
    p.name = o.value(kName).toString();
    p.port = o.value(QLatin1String("port")).toString();
    p.driver = o.value(QLatin1String("driver")).toString();
    p.printProcessor = o.value(QLatin1String("printProcessor")).toString();
    p.dataType = o.value(QLatin1String("dataType")).toString();
    p.attributes = o.value(QLatin1String("attributes")).toInt();
    p.priority = o.value(QLatin1String("priority")).toInt();
    p.defaultPriority = o.value(QLatin1String("defaultPriority")).toInt();
    p.paperSize = o.value(QLatin1String("paperSize")).toInt();
    return p;
}

// Only the driver's name is ever read back by the spooler; the other fields are stored as given.
QJsonObject DriverToJson(const CPdfSpooler::Driver& d)
{
    return {{kName, d.name},
            {QLatin1String("version"), d.version},
            {QLatin1String("driverPath"), d.driverPath},
            {QLatin1String("dataFile"), d.dataFile},
            {QLatin1String("configFile"), d.configFile},
            {QLatin1String("helpFile"), d.helpFile},
            {QLatin1String("dependentFiles"), QJsonArray::fromStringList(d.dependentFiles)},
            {QLatin1String("defaultDataType"), d.defaultDataType}};
}

} // namespace

CPdfSpooler::CPdfSpooler(const QString& statePath) : m_strStatePath(statePath) {}

// Linear scan with an exact, case-sensitive comparison that stops at the first match; -1 means no
// match, which callers test with < 0 or >= 0.
int CPdfSpooler::IndexByName(const QJsonArray& list, const QString& name)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value(kName).toString() == name)
            return i;
    }
    return -1;
}

// A missing or unreadable file yields an empty object, and so does a damaged one, after a warning.
// Every list then reads as empty, so the next Store writes a fresh state over the damaged file.
QJsonObject CPdfSpooler::Load() const
{
    QFile file(m_strStatePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        qCWarning(lcPdf) << "spooler state" << m_strStatePath << "is damaged; starting empty";
    return document.object();
}

// With no path, nothing is written and the callers answer kErrorAccessDenied. QSaveFile replaces
// the target only on commit, so a short write is cancelled and the previous state survives whole.
bool CPdfSpooler::Store(const QJsonObject& state)
{
    if (m_strStatePath.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(m_strStatePath).absolutePath());
    QSaveFile file(m_strStatePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The state file is asked to be readable and writable only by its owner.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = QJsonDocument(state).toJson();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// An unavailable spooler overrides every injected code. Otherwise the result is the operation's
// own code or kSuccess (0), which lets callers write `if (const int error = Injected(...)) return
// error;`.
int CPdfSpooler::Injected(Operation operation) const
{
    if (m_bUnavailable)
        return kErrorRpcUnavailable;
    return m_injected.value(int(operation), kSuccess);
}

// A second call for the same operation replaces the earlier code; injecting kSuccess lets the
// operation run normally.
void CPdfSpooler::InjectError(Operation operation, int code)
{
    m_injected.insert(int(operation), code);
}

void CPdfSpooler::ClearInjectedErrors()
{
    m_injected.clear();
    m_bUnavailable = false;
}

void CPdfSpooler::SetUnavailable(bool unavailable)
{
    m_bUnavailable = unavailable;
}

// Only checks that a printer of that name is recorded.
int CPdfSpooler::OpenPrinter(const QString& name)
{
    if (const int error = Injected(Operation::OpenPrinter))
        return error;
    return IndexByName(Load().value(kPrinters).toArray(), name) >= 0 ? kSuccess : kErrorInvalidPrinterName;
}

// The checks run in this order: duplicate name, then port, then driver. A queue must therefore be
// built monitor, port, driver, printer. For example, adding printer "Q" on port "P:" when only its
// driver exists answers kErrorUnknownPort and stores nothing.
int CPdfSpooler::AddPrinter(const Printer& printer)
{
    if (const int error = Injected(Operation::AddPrinter))
        return error;
    QJsonObject state = Load();
    QJsonArray printers = state.value(kPrinters).toArray();
    if (IndexByName(printers, printer.name) >= 0)
        return kErrorAlreadyExists;
    if (IndexByName(state.value(kPorts).toArray(), printer.port) < 0)
        return kErrorUnknownPort;
    if (IndexByName(state.value(kDrivers).toArray(), printer.driver) < 0)
        return kErrorUnknownDriver;
    printers.append(PrinterToJson(printer));
    state.insert(kPrinters, printers);
    return Store(state) ? kSuccess : kErrorAccessDenied;
}

int CPdfSpooler::DeletePrinter(const QString& name)
{
    if (const int error = Injected(Operation::DeletePrinter))
        return error;
    QJsonObject state = Load();
    QJsonArray printers = state.value(kPrinters).toArray();
    const int index = IndexByName(printers, name);
    if (index < 0)
        return kErrorInvalidPrinterName;
    printers.removeAt(index);
    state.insert(kPrinters, printers);
    // Clearing the default along with its printer makes GetDefaultPrinter answer
    // kErrorFileNotFound rather than name a printer that is gone.
    if (state.value(kDefault).toString() == name)
        state.remove(kDefault);
    return Store(state) ? kSuccess : kErrorAccessDenied;
}

// Answers as OpenPrinter does, so an unknown queue gives kErrorInvalidPrinterName.
int CPdfSpooler::PurgePrinter(const QString& name)
{
    if (const int error = Injected(Operation::PurgePrinter))
        return error;
    // Jobs run as they are sent, so a queue never holds one to purge.
    return OpenPrinter(name);
}

// The caller's struct is filled only on success; on any error it keeps what it held.
int CPdfSpooler::GetPrinter(const QString& name, Printer& printer)
{
    if (const int error = Injected(Operation::GetPrinter))
        return error;
    const QJsonArray printers = Load().value(kPrinters).toArray();
    const int index = IndexByName(printers, name);
    if (index < 0)
        return kErrorInvalidPrinterName;
    printer = PrinterFromJson(printers.at(index).toObject());
    return kSuccess;
}

// Replaces the whole record found by name, so a printer cannot be renamed this way. Unlike
// AddPrinter, the port and driver are not checked again.
int CPdfSpooler::SetPrinter(const Printer& printer)
{
    if (const int error = Injected(Operation::SetPrinter))
        return error;
    QJsonObject state = Load();
    QJsonArray printers = state.value(kPrinters).toArray();
    const int index = IndexByName(printers, printer.name);
    if (index < 0)
        return kErrorInvalidPrinterName;
    printers.replace(index, PrinterToJson(printer));
    state.insert(kPrinters, printers);
    return Store(state) ? kSuccess : kErrorAccessDenied;
}

int CPdfSpooler::AddDriver(const Driver& driver)
{
    if (const int error = Injected(Operation::AddDriver))
        return error;
    QJsonObject state = Load();
    QJsonArray drivers = state.value(kDrivers).toArray();
    const int index = IndexByName(drivers, driver.name);
    // Adding a driver again updates it, as installing a newer version does.
    if (index >= 0)
        drivers.replace(index, DriverToJson(driver));
    else
        drivers.append(DriverToJson(driver));
    state.insert(kDrivers, drivers);
    return Store(state) ? kSuccess : kErrorAccessDenied;
}

// An unknown driver answers kErrorUnknownDriver. A driver that any printer still names answers
// kErrorAccessDenied, so a printer must be deleted before its driver.
int CPdfSpooler::DeleteDriver(const QString& name)
{
    if (const int error = Injected(Operation::DeleteDriver))
        return error;
    QJsonObject state = Load();
    QJsonArray drivers = state.value(kDrivers).toArray();
    const int index = IndexByName(drivers, name);
    if (index < 0)
        return kErrorUnknownDriver;
    const QJsonArray printers = state.value(kPrinters).toArray();
    for (const QJsonValue& printer : printers) {
        if (printer.toObject().value(QLatin1String("driver")).toString() == name)
            return kErrorAccessDenied; // in use
    }
    drivers.removeAt(index);
    state.insert(kDrivers, drivers);
    return Store(state) ? kSuccess : kErrorAccessDenied;
}

// The folder is "drivers" beside the state file; a state file at /x/spooler.json gives /x/drivers.
// The out-parameter is set even when creating the folder fails.
int CPdfSpooler::GetPrinterDriverFolder(QString& folder)
{
    if (const int error = Injected(Operation::DriverFolder))
        return error;
    folder = QFileInfo(m_strStatePath).absolutePath() + QLatin1String("/drivers");
    return QDir().mkpath(folder) ? kSuccess : kErrorAccessDenied;
}

// The list is cleared before filling, but only after the hook check, so an injected error leaves
// the caller's list as it was.
int CPdfSpooler::EnumMonitors(QList<Monitor>& monitors)
{
    if (const int error = Injected(Operation::EnumMonitors))
        return error;
    monitors.clear();
    const QJsonArray list = Load().value(kMonitors).toArray();
    for (const QJsonValue& value : list) {
        const QJsonObject o = value.toObject();
        monitors.append({o.value(kName).toString(), o.value(QLatin1String("library")).toString()});
    }
    return kSuccess;
}

// A second monitor with the same name is refused with kErrorAlreadyExists.
int CPdfSpooler::AddMonitor(const Monitor& monitor)
{
    if (const int error = Injected(Operation::AddMonitor))
        return error;
    QJsonObject state = Load();
    QJsonArray monitors = state.value(kMonitors).toArray();
    if (IndexByName(monitors, monitor.name) >= 0)
        return kErrorAlreadyExists;
    monitors.append(QJsonObject{{kName, monitor.name}, {QLatin1String("library"), monitor.library}});
    state.insert(kMonitors, monitors);
    return Store(state) ? kSuccess : kErrorAccessDenied;
}

// Removes only the monitor record; ports that name this monitor are left as they are.
int CPdfSpooler::DeleteMonitor(const QString& name)
{
    if (const int error = Injected(Operation::DeleteMonitor))
        return error;
    QJsonObject state = Load();
    QJsonArray monitors = state.value(kMonitors).toArray();
    const int index = IndexByName(monitors, name);
    if (index < 0)
        return kErrorUnknownMonitor;
    monitors.removeAt(index);
    state.insert(kMonitors, monitors);
    return Store(state) ? kSuccess : kErrorAccessDenied;
}

int CPdfSpooler::OpenMonitor(const QString& name)
{
    if (const int error = Injected(Operation::OpenMonitor))
        return error;
    return IndexByName(Load().value(kMonitors).toArray(), name) >= 0 ? kSuccess : kErrorUnknownMonitor;
}

// The monitor must already be recorded. The port record keeps the monitor's name and has no
// settings until SetPortSettings gives it some.
int CPdfSpooler::AddPort(const QString& monitor, const QString& port)
{
    if (const int error = Injected(Operation::AddPort))
        return error;
    QJsonObject state = Load();
    if (IndexByName(state.value(kMonitors).toArray(), monitor) < 0)
        return kErrorUnknownMonitor;
    QJsonArray ports = state.value(kPorts).toArray();
    if (IndexByName(ports, port) >= 0)
        return kErrorAlreadyExists;
    ports.append(QJsonObject{{kName, port}, {QLatin1String("monitor"), monitor}});
    state.insert(kPorts, ports);
    return Store(state) ? kSuccess : kErrorAccessDenied;
}

// Removes only the port record; printers that name this port are left as they are.
int CPdfSpooler::DeletePort(const QString& port)
{
    if (const int error = Injected(Operation::DeletePort))
        return error;
    QJsonObject state = Load();
    QJsonArray ports = state.value(kPorts).toArray();
    const int index = IndexByName(ports, port);
    if (index < 0)
        return kErrorUnknownPort;
    ports.removeAt(index);
    state.insert(kPorts, ports);
    return Store(state) ? kSuccess : kErrorAccessDenied;
}

// An unknown port answers kErrorFileNotFound here, not kErrorUnknownPort.
int CPdfSpooler::OpenPortSettings(const QString& port)
{
    if (const int error = Injected(Operation::OpenPortSettings))
        return error;
    return IndexByName(Load().value(kPorts).toArray(), port) >= 0 ? kSuccess : kErrorFileNotFound;
}

// Replaces the port's whole "settings" object instead of merging into it, so callers must pass
// every value, "Command" included.
int CPdfSpooler::SetPortSettings(const QString& port, const QJsonObject& values)
{
    if (const int error = Injected(Operation::SetPortSettings))
        return error;
    QJsonObject state = Load();
    QJsonArray ports = state.value(kPorts).toArray();
    const int index = IndexByName(ports, port);
    if (index < 0)
        return kErrorFileNotFound;
    QJsonObject record = ports.at(index).toObject();
    record.insert(QLatin1String("settings"), values);
    ports.replace(index, record);
    state.insert(kPorts, ports);
    return Store(state) ? kSuccess : kErrorAccessDenied;
}

// No test hook applies here. An unknown port, or a port without settings, gives an empty object.
QJsonObject CPdfSpooler::PortSettings(const QString& port)
{
    const QJsonArray ports = Load().value(kPorts).toArray();
    const int index = IndexByName(ports, port);
    return index < 0 ? QJsonObject() : ports.at(index).toObject().value(QLatin1String("settings")).toObject();
}

// With no default set, the name comes back empty and the answer is kErrorFileNotFound.
int CPdfSpooler::GetDefaultPrinter(QString& name)
{
    if (const int error = Injected(Operation::GetDefaultPrinter))
        return error;
    name = Load().value(kDefault).toString();
    return name.isEmpty() ? kErrorFileNotFound : kSuccess;
}

// Only a printer that is already recorded can become the default.
int CPdfSpooler::SetDefaultPrinter(const QString& name)
{
    if (const int error = Injected(Operation::SetDefaultPrinter))
        return error;
    QJsonObject state = Load();
    if (IndexByName(state.value(kPrinters).toArray(), name) < 0)
        return kErrorInvalidPrinterName;
    state.insert(kDefault, name);
    return Store(state) ? kSuccess : kErrorAccessDenied;
}

// GetPrinter's own hook applies as well as SendJob's. The timeout is applied once to starting and
// once to finishing, so with timeoutMs 30000 a job can take up to about 60 s, plus 5 s to reap a
// killed command.
int CPdfSpooler::SendJob(const QString& printerName, const QByteArray& job, int timeoutMs, const QString& jobFolder)
{
    if (const int error = Injected(Operation::SendJob))
        return error;
    Printer printer;
    if (const int error = GetPrinter(printerName, printer))
        return error;
    const QString command = PortSettings(printer.port).value(QLatin1String("Command")).toString();
    // A port without a command, or whose command is not an executable file, answers
    // kErrorUnknownPort before anything is run.
    if (command.isEmpty() || !QFileInfo(command).isExecutable()) {
        qCDebug(lcPdf) << "port" << printer.port << "has no command to run:" << command;
        return kErrorUnknownPort;
    }
    // The port's command is a program path, run without a shell, with no arguments.
    QProcess process;
    // The command's standard error goes straight to ours; its standard output is collected and
    // logged at debug level.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = HelperEnvironment();
    // The job folder variable is set only when a job folder is given.
    if (!jobFolder.isEmpty())
        environment.insert(QLatin1String(kPdfJobFolderVariable), jobFolder);
    process.setProcessEnvironment(environment);
    process.start(command, {});
    if (!process.waitForStarted(timeoutMs))
        return kErrorFileNotFound;
    // Closing standard input after the job marks the end of the data for the command.
    process.write(job);
    process.closeWriteChannel();
    // On timeout the command is killed and reaped for at most 5 s before kErrorTimeout is
    // returned.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return kErrorTimeout;
    }
    const QByteArray output = process.readAllStandardOutput();
    if (!output.isEmpty())
        qCDebug(lcPdf) << "port command said:" << output;
    // A crash or any nonzero exit status answers kErrorGenFailure.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? kSuccess : kErrorGenFailure;
}
