#pragma once

#include "ControlIds.h"

#include <QDialog>
#include <QStringList>

class QTreeWidget;

// Lists the archives that were chosen but not opened yet, so the user can pick those to open
// before a search. The caller sets the input list before it runs the dialog and reads the
// checked paths after OK.
class CUnparsedFilesDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kListId = ControlIds::UnparsedFiles::kList;
    static const QString kSelectText;

    explicit CUnparsedFilesDlg(QWidget* parent = nullptr);

    void SetInputList(const QStringList& paths) { m_inputList = paths; }
    const QStringList& ResultList() const { return m_resultList; }
    QTreeWidget* List() const { return m_list; }

    // Fills the list; exec() runs it first.
    void OnInitDialog();
    void OnOK();

    int exec() override;

private:
    QStringList m_inputList;
    QStringList m_resultList;
    QTreeWidget* m_list;
};
