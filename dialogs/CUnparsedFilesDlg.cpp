/*
 * Shows the input paths as a one-column list of check boxes, all unchecked. exec refills the list
 * from the input before each run, so it reflects the latest SetInputList. OK collects the checked
 * paths into the result list and closes the dialog only when at least one path is checked.
 */
#include "CUnparsedFilesDlg.h"

#include "CMessageBox.h"
#include "ControlId.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

const QString CUnparsedFilesDlg::kSelectText = QStringLiteral("PLease select file from list.");

CUnparsedFilesDlg::CUnparsedFilesDlg(QWidget* parent) : QDialog(parent), m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("CUnparsedFilesDlg"));
    SetControlId(this, ControlIds::UnparsedFiles::kDialog);
    setWindowTitle(QStringLiteral("Un parsed files"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        QStringLiteral("Some of the files are not parsed , please select files from following to include in find."),
        this);
    text->setWordWrap(true);
    layout->addWidget(text);

    m_list->setObjectName(QStringLiteral("m_list"));
    SetControlId(m_list, kListId);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAlternatingRowColors(true);
    layout->addWidget(m_list);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes through OnOK rather than accept, so the empty-choice check runs first.
    connect(buttons, &QDialogButtonBox::accepted, this, &CUnparsedFilesDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 260);
}

void CUnparsedFilesDlg::OnInitDialog()
{
    // Clearing first lets the dialog run again without repeating rows.
    m_list->clear();
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({QStringLiteral("File Path")});
    // Column 0 gets 500 pixels of the 560-pixel dialog width.
    m_list->header()->resizeSection(0, 500);
    // Each path goes in at the top, so the list shows the last one first.
    for (const QString& path : m_inputList) {
        auto* item = new QTreeWidgetItem({path});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        m_list->insertTopLevelItem(0, item);
    }
}

void CUnparsedFilesDlg::OnOK()
{
    m_resultList.clear();
    // Rows are read top to bottom, so the result comes in the reverse of the input order.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            m_resultList.append(item->text(0));
    }
    // With nothing checked the dialog stays open after the message, and the result list stays
    // empty.
    if (m_resultList.isEmpty()) {
        CMessageBox::Show(this, kSelectText);
        return;
    }
    accept();
}

int CUnparsedFilesDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}
