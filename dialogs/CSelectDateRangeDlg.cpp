/*
 * Builds the date range dialog: two date fields with calendar popups, both preset to today, and OK
 * and Cancel buttons. OK runs accept, which checks the range before closing. On success accept
 * stores the range both as QDateTime values and as short locale texts for the caller to read.
 */
#include "CSelectDateRangeDlg.h"

#include "CMessageBox.h"
#include "WindowCaption.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLocale>

const QString CSelectDateRangeDlg::kFirstBeforeSecond = QStringLiteral("First date should come before second date.");

CSelectDateRangeDlg::CSelectDateRangeDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select Date Range"));
    auto* layout = new QFormLayout(this);
    m_wndFirst = new QDateEdit(QDate::currentDate(), this);
    m_wndFirst->setObjectName(QStringLiteral("first"));
    m_wndFirst->setCalendarPopup(true);
    m_wndSecond = new QDateEdit(QDate::currentDate(), this);
    m_wndSecond->setObjectName(QStringLiteral("second"));
    m_wndSecond->setCalendarPopup(true);
    layout->addRow(QStringLiteral("First Date"), m_wndFirst);
    layout->addRow(QStringLiteral("Second Date"), m_wndSecond);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectDateRangeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSelectDateRangeDlg::reject);
    layout->addRow(buttons);
    KeepRoomForCaption(this);
}

void CSelectDateRangeDlg::accept()
{
    // The first day counts from 00:00:00 and the second up to 23:59:59, so choosing the same day
    // twice gives a valid one-day range.
    const QDateTime first(m_wndFirst->date(), QTime(0, 0, 0));
    const QDateTime second(m_wndSecond->date(), QTime(23, 59, 59));
    // Only a first day later than the second fails the test; the dialog then stays open after the
    // message and keeps its old results.
    if (!(first < second)) {
        CMessageBox::Show(this, kFirstBeforeSecond);
        return;
    }
    m_dtFirst = first;
    m_dtSecond = second;
    const QLocale locale;
    // A value at midnight shows the date alone.
    m_strFirst = locale.toString(first.date(), QLocale::ShortFormat);
    // The second value keeps its time, so its text also carries the short form of 23:59:59.
    m_strSecond = locale.toString(second, QLocale::ShortFormat);
    QDialog::accept();
}
