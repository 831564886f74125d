/*
 * Wraps the desktop's URL opening, the file and folder dialogs and file-type icons behind static
 * calls. A process-wide test mode, switched by SetTestMode, diverts them: Open records targets
 * instead of launching anything, and each Browse call takes the next queued answer through
 * TakeDialogAnswer instead of showing a dialog. Queued answers are used front to back, one per
 * Browse call. Switching the mode either way discards the queue but keeps the recorded targets.
 */
#include "CShell.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include <deque>

namespace {

bool g_shellTestMode = false;
std::deque<QString> g_dialogAnswers;
QStringList g_openedTargets;

bool HasScheme(const QString& target)
{
    // Two letters or more, so that a drive-like "c:" stays a path.
    const QUrl url(target);
    // A target QUrl cannot parse also counts as a local path.
    return url.isValid() && url.scheme().size() > 1;
}

// One file to open (an existing one) or to save; empty when the user cancelled.
QString RunFileDialog(QWidget* parent, const QString& title, const QString& filter, QFileDialog::AcceptMode mode,
                      const QString& defaultSuffix)
{
    QFileDialog dialog(parent, title, QString(), CShell::QtFilter(filter));
    dialog.setAcceptMode(mode);
    // Opening accepts only an existing file, while saving also allows a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // Cancelling and an accepted dialog with no selection both give the empty text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

bool CShell::Open(const QString& target)
{
    if (g_shellTestMode) {
        g_openedTargets.append(target);
        return true;
    }
    const QUrl url = HasScheme(target) ? QUrl(target) : QUrl::fromLocalFile(target);
    return QDesktopServices::openUrl(url);
}

QString CShell::BrowseForFolder(QWidget* parent, const QString& title, const QString& startFolder)
{
    QString answer;
    // In test mode the queued answer replaces the dialog entirely.
    if (TakeDialogAnswer(answer))
        return answer;
    return QFileDialog::getExistingDirectory(parent, title, startFolder, QFileDialog::ShowDirsOnly);
}

QString CShell::BrowseForOpenFile(QWidget* parent, const QString& title, const QString& filter,
                                  const QString& defaultSuffix)
{
    QString answer;
    if (TakeDialogAnswer(answer))
        return answer;
    return RunFileDialog(parent, title, filter, QFileDialog::AcceptOpen, defaultSuffix);
}

QString CShell::BrowseForSaveFile(QWidget* parent, const QString& title, const QString& filter,
                                  const QString& defaultSuffix)
{
    QString answer;
    if (TakeDialogAnswer(answer))
        return answer;
    return RunFileDialog(parent, title, filter, QFileDialog::AcceptSave, defaultSuffix);
}

QStringList CShell::BrowseForOpenFiles(QWidget* parent, const QString& title, const QString& filter)
{
    QString answer;
    // Empty lines are dropped, so an empty queued answer acts as a cancel and gives an empty list.
    if (TakeDialogAnswer(answer))
        return answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QFileDialog dialog(parent, title, QString(), QtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::ReadOnly);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString CShell::QtFilter(const QString& barSeparatedFilter)
{
    const QStringList parts = barSeparatedFilter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    // Parts come in label and pattern pairs, and a trailing unpaired label is ignored. Example:
    // "Text files|*.txt;*.log|All|*.*||" splits into four parts and gives "Text files (*.txt
    // *.log);;All (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append(parts.at(i) + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

QString CShell::FileTypeKey(const QString& fileName)
{
    // Matched by extension only, so the file is never read.
    return QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
}

QIcon CShell::FileTypeIcon(const QString& fileName)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // Tries the theme's specific icon, then its generic one, then the platform's plain file icon.
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull())
        icon = QFileIconProvider().icon(QFileIconProvider::File);
    return icon;
}

void CShell::SetTestMode(bool on)
{
    g_shellTestMode = on;
    g_dialogAnswers.clear();
}

void CShell::QueueDialogAnswer(const QString& answer)
{
    g_dialogAnswers.push_back(answer);
}

QStringList CShell::OpenedTargets()
{
    // Returns a copy. Recorded targets survive SetTestMode and are cleared only by
    // ClearOpenedTargets.
    return g_openedTargets;
}

void CShell::ClearOpenedTargets()
{
    g_openedTargets.clear();
}

bool CShell::TakeDialogAnswer(QString& answer)
{
    // Outside test mode false is returned, so the caller shows the real dialog.
    if (!g_shellTestMode)
        return false;
    // With the queue empty, answer keeps its value (empty at every caller) and true is still
    // returned, so a test never opens a real dialog.
    if (!g_dialogAnswers.empty()) {
        answer = g_dialogAnswers.front();
        g_dialogAnswers.pop_front();
    }
    return true;
}
