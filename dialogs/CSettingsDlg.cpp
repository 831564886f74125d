/*
 * Builds the Settings dialog in fixed dialog-unit geometry: one check box per entry of kBoxes, a
 * group frame around the third, and OK and Cancel below. exec copies the preset m_bCheck values
 * into the boxes before showing the dialog. accept reads them back and writes each one to the
 * current profile, when there is one.
 */
#include "CSettingsDlg.h"

#include "CDialogUnits.h"
#include "CProfile.h"
#include "ControlIds.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

namespace {

// Placement of one check box in dialog units, scaled to pixels by CDialogUnits.
struct BoxLayout
{
    int id;
    const char* text;
    int x, y, width, height;
};

// In the order of the five settings.
const BoxLayout kBoxes[CSettingsDlg::kSettingCount] = {
    {ControlIds::Settings::kAskVersion, "Ask for EDB database version", 7, 16, 269, 10},
    {ControlIds::Settings::kAllItemTypes, "Show all type of items in folder", 7, 32, 293, 10},
    {ControlIds::Settings::kContentUnchecked, "Show all messages in folder without checking the content existence", 16,
     100, 282, 10},
    {ControlIds::Settings::kAllPagesCorrupted, "Consider all Pages of database as badly corrupted", 7, 48, 173, 10},
    {ControlIds::Settings::kFromMessageTable, "Get \"From\" field from message table", 7, 64, 216, 10},
};

} // namespace

// Index 0 maps to suffix 1, so the five sections are numbered from one.
QString CSettingsDlg::SectionName(int index)
{
    return QStringLiteral("CQuensoAdvanceSettingDlg%1").arg(index + 1);
}

QString CSettingsDlg::KeyName(int index)
{
    return QStringLiteral("Check%1").arg(index + 1);
}

CSettingsDlg::CSettingsDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("settingsDlg"));
    setWindowTitle(QStringLiteral("Settings"));
    const CDialogUnits du(font());
    auto* group = new QGroupBox(QStringLiteral("Advance Scan  mode setting"), this);
    // The frame is lowered below its siblings so that the check box placed inside it draws on top
    // of it.
    group->setGeometry(du.Rect(7, 82, 302, 40));
    group->lower();
    // A box is never narrower than its text: the font here may be wider than the one the
    // layout was measured in. The group and the dialog grow along.
    const int margin = du.X(7);
    int dialogWidth = du.X(316);
    for (int i = 0; i < kSettingCount; ++i) {
        const BoxLayout& box = kBoxes[i];
        auto* check = new QCheckBox(QString::fromLatin1(box.text), this);
        check->setObjectName(QStringLiteral("check%1").arg(box.id));
        QRect rect = du.Rect(box.x, box.y, box.width, box.height);
        rect.setWidth(qMax(rect.width(), check->sizeHint().width()));
        rect.setHeight(qMax(rect.height(), check->sizeHint().height()));
        check->setGeometry(rect);
        // A box widens the group, keeping the margin on its right, only when its top-left corner
        // lies inside the group; with these positions that is the third box only, at y 100 within
        // the group's 82 to 122.
        if (group->geometry().contains(rect.topLeft()) && rect.right() + margin > group->geometry().right())
            group->resize(rect.right() + margin - group->x(), group->height());
        // The dialog is at least 316 units wide and grows to the rightmost box or group edge plus
        // the margin.
        dialogWidth = qMax(dialogWidth, qMax(rect.right(), group->geometry().right()) + margin);
        m_boxes[std::size_t(i)] = check;
    }
    // Only the width follows the text; the height stays fixed at 158 units.
    setFixedSize(dialogWidth, du.Y(158));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(du.Rect(98, 129, 50, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setGeometry(du.Rect(168, 129, 50, 14));
    connect(ok, &QPushButton::clicked, this, &CSettingsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSettingsDlg::reject);
}

int CSettingsDlg::exec()
{
    // Any nonzero byte in m_bCheck shows as checked.
    for (int i = 0; i < kSettingCount; ++i)
        m_boxes[std::size_t(i)]->setChecked(m_bCheck[std::size_t(i)] != 0);
    return QDialog::exec();
}

void CSettingsDlg::accept()
{
    CProfile* profile = CProfile::Current();
    for (int i = 0; i < kSettingCount; ++i) {
        // Each value is stored as 0 or 1 and written to its own section; without a current profile
        // only m_bCheck changes.
        m_bCheck[std::size_t(i)] = m_boxes[std::size_t(i)]->isChecked() ? 1 : 0;
        if (profile)
            profile->WriteProfileInt(SectionName(i), KeyName(i), m_bCheck[std::size_t(i)]);
    }
    QDialog::accept();
}
