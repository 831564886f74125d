/*
 * An edit box that fills its text with a folder or file picked through CShell's dialogs; the file
 * dialog uses the filter set by SetFilter.
 */
#include "CBrowseEdit.h"

#include "CShell.h"

CBrowseEdit::CBrowseEdit(QWidget* parent) : QLineEdit(parent) {}

void CBrowseEdit::SetFilter(const QString& filter)
{
    m_strFilter = filter;
}

void CBrowseEdit::BrowseForFolder()
{
    // The current text is passed to the folder dialog as its starting point.
    const QString folder = CShell::BrowseForFolder(this, QStringLiteral("Select the Location"), text());
    if (!folder.isEmpty())
        setText(folder);
}

void CBrowseEdit::BrowseForFile()
{
    const QString file = CShell::BrowseForOpenFile(this, QStringLiteral("Open"), m_strFilter, QStringLiteral("ost"));
    if (!file.isEmpty())
        setText(file);
}
