#pragma once

#include <QDateTime>
#include <QDialog>

class QDateEdit;

// "Select Date Range": two days, the range running from the start of the first to the end of
// the second.
class CSelectDateRangeDlg : public QDialog
{
    Q_OBJECT

public:
    static const QString kFirstBeforeSecond;

    explicit CSelectDateRangeDlg(QWidget* parent = nullptr);

    void accept() override;

    QDateEdit* m_wndFirst = nullptr;
    QDateEdit* m_wndSecond = nullptr;
    QString m_strFirst;
    QString m_strSecond;
    QDateTime m_dtFirst;
    QDateTime m_dtSecond;
};
