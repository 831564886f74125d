#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

// A calendar planner: one day, the working days or the whole of a week, or a month, with
// the appointments that fall on the days shown, under a line that names the period shown.
class CPlannerCtrl : public QWidget
{
    Q_OBJECT

public:
    enum Mode
    {
        kModeDay = 0,
        kModeWorkWeek = 1,
        kModeWeek = 2,
        kModeMonth = 3,
    };

    struct Appointment
    {
        QDateTime start;
        QDateTime end;
        QString title;
    };

    // The line above the days that names the period.
    static constexpr int kPeriodHeight = 24;

    explicit CPlannerCtrl(QWidget* parent = nullptr);

    void SetType(int mode);
    int GetType() const { return m_nMode; }
    // The day the shown period is built around; today at creation.
    void SetDate(const QDate& date);
    QDate GetDate() const { return m_date; }

    void AddAppointment(const Appointment& appointment);
    void RemoveAllAppointments();
    int AppointmentCount() const { return int(m_appointments.size()); }

    // The days of the period shown, in order.
    QList<QDate> VisibleDays() const;
    // The period shown, with its year: "Friday 8 July 2011", "4 - 10 July 2011" (across months
    // and years as needed) or "July 2011".
    QString PeriodText() const;
    // The titles of the appointments shown on a day, by start time.
    QStringList TitlesOn(const QDate& day) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintPeriod(QPainter& painter);
    void PaintColumns(QPainter& painter, const QList<QDate>& days, const QRect& area);
    void PaintMonth(QPainter& painter, const QList<QDate>& days, const QRect& area);
    // "HH:mm " of a timed appointment with the title that starts on the day.
    QString StartText(const QDate& day, const QString& title) const;
    void PaintDayCell(QPainter& painter, const QRect& cell, const QDate& day, const QString& caption);

    int m_nMode = kModeWeek;
    QDate m_date;
    QList<Appointment> m_appointments;
};
