/*
 * A one-checkbox dialog whose answer is read from m_bAdvanceScan after exec. Exec clears the box
 * every time, and only OK copies the box's state into the field.
 */
#include "CAdvanceSettingsDlg.h"

#include "CDialogUnits.h"

#include <QCheckBox>
#include <QPushButton>

CAdvanceSettingsDlg::CAdvanceSettingsDlg(QWidget* parent)
    : QDialog(parent), m_box(new QCheckBox(QStringLiteral("Enable Advance Scan"), this))
{
    setObjectName(QStringLiteral("advanceSettingsDlg"));
    setWindowTitle(QStringLiteral("Advance Settings"));
    const CDialogUnits du(font());
    setFixedSize(du.X(244), du.Y(63));
    m_box->setObjectName(QStringLiteral("check1052"));
    m_box->setGeometry(du.Rect(16, 20, 87, 10));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(du.Rect(64, 41, 50, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setGeometry(du.Rect(128, 41, 50, 14));
    connect(ok, &QPushButton::clicked, this, &CAdvanceSettingsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CAdvanceSettingsDlg::reject);
}

// Resetting here rather than in the constructor makes each showing start unchecked, whatever was
// chosen before.
int CAdvanceSettingsDlg::exec()
{
    m_box->setChecked(false);
    return QDialog::exec();
}

void CAdvanceSettingsDlg::accept()
{
    // Stored as 1 or 0. On Cancel this line is not reached, so the field keeps its earlier value,
    // which is 0 until the first OK.
    m_bAdvanceScan = m_box->isChecked() ? 1 : 0;
    QDialog::accept();
}
