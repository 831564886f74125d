#pragma once

#include <QLineEdit>

// An edit box whose text is a folder or file path picked through the desktop's dialogs.
class CBrowseEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CBrowseEdit(QWidget* parent = nullptr);

    // The file filter for BrowseForFile, in "description|pattern|...||" form.
    void SetFilter(const QString& filter);
    QString Filter() const { return m_strFilter; }

    // Both leave the text as it was when the user cancels.
    void BrowseForFolder();
    void BrowseForFile();

private:
    QString m_strFilter;
};
