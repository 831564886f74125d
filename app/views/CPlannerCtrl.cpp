/*
 * Paints a calendar of appointments for a day, a five-day work week, a seven-day week, or six
 * weeks around a month. Setters store the mode, the date or the appointments and call update().
 * paintEvent then derives everything from that state: VisibleDays picks the dates, PaintPeriod
 * writes the period line, and PaintColumns or PaintMonth lays out one cell per day. PaintDayCell
 * fills each cell, using TitlesOn for the appointments covering that day and StartText for each
 * one's start time. Weeks start on Monday.
 */
#include "CPlannerCtrl.h"

#include "CMirelBCGPVisualManager2007.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kCaptionHeight = 20;
// Height of each appointment bar in a day cell. Bars are placed this height plus 2 pixels apart.
constexpr int kLineHeight = 16;

QDate WeekStart(const QDate& date)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Thursday (4) moves back 3 days and a
    // Monday stays put.
    return date.addDays(1 - date.dayOfWeek());
}

} // namespace

CPlannerCtrl::CPlannerCtrl(QWidget* parent) : QWidget(parent), m_date(QDate::currentDate())
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void CPlannerCtrl::SetType(int mode)
{
    if (mode < kModeDay || mode > kModeMonth)
        return;
    m_nMode = mode;
    update();
}

void CPlannerCtrl::SetDate(const QDate& date)
{
    if (!date.isValid())
        return;
    m_date = date;
    update();
}

void CPlannerCtrl::AddAppointment(const Appointment& appointment)
{
    // An appointment without a valid start is dropped, since every day test uses the start's date.
    if (!appointment.start.isValid())
        return;
    m_appointments.append(appointment);
    update();
}

void CPlannerCtrl::RemoveAllAppointments()
{
    m_appointments.clear();
    update();
}

QList<QDate> CPlannerCtrl::VisibleDays() const
{
    QList<QDate> days;
    switch (m_nMode) {
    case kModeDay:
        days.append(m_date);
        break;
    case kModeWorkWeek:
    case kModeWeek: {
        const QDate first = WeekStart(m_date);
        const int count = m_nMode == kModeWorkWeek ? 5 : 7;
        for (int i = 0; i < count; ++i)
            days.append(first.addDays(i));
        break;
    }
    case kModeMonth: {
        // Whole weeks from the one that holds the first of the month: six rows.
        const QDate first = WeekStart(QDate(m_date.year(), m_date.month(), 1));
        for (int i = 0; i < 42; ++i)
            days.append(first.addDays(i));
        break;
    }
    default:
        break;
    }
    return days;
}

QStringList CPlannerCtrl::TitlesOn(const QDate& day) const
{
    QList<Appointment> onDay;
    for (const Appointment& appointment : m_appointments) {
        const QDate first = appointment.start.date();
        // One second is taken off the end, so an appointment ending exactly at midnight does not
        // reach the next day: 22:00 to 00:00 covers only the first day. An invalid end, or one not
        // after the start, covers only the start's day.
        const QDate last = appointment.end.isValid() && appointment.end > appointment.start
                               ? appointment.end.addSecs(-1).date()
                               : first;
        if (day >= first && day <= last)
            onDay.append(appointment);
    }
    // stable_sort keeps appointments with the same start in the order they were added.
    std::stable_sort(onDay.begin(), onDay.end(),
                     [](const Appointment& a, const Appointment& b) { return a.start < b.start; });
    QStringList titles;
    for (const Appointment& appointment : std::as_const(onDay))
        titles.append(appointment.title);
    return titles;
}

QString CPlannerCtrl::StartText(const QDate& day, const QString& title) const
{
    for (const Appointment& appointment : m_appointments) {
        // The first appointment with this title that starts on this day gives the time. One
        // starting at 00:00 shows no time, and neither do the later days of an appointment that
        // spans several days.
        if (appointment.title == title && appointment.start.date() == day && appointment.start.time() != QTime(0, 0))
            return appointment.start.time().toString(QStringLiteral("HH:mm "));
    }
    return {};
}

QString CPlannerCtrl::PeriodText() const
{
    const QLocale locale;
    if (m_nMode == kModeDay)
        return locale.toString(m_date, QStringLiteral("dddd d MMMM yyyy"));
    if (m_nMode == kModeMonth)
        return locale.toString(m_date, QStringLiteral("MMMM yyyy"));
    const QList<QDate> days = VisibleDays();
    if (days.isEmpty())
        return {};
    const QDate first = days.constFirst();
    const QDate last = days.constLast();
    // The first date drops the parts it shares with the last. Within one month this gives "d - d
    // MMMM yyyy", across months "d MMMM - d MMMM yyyy", and across years both dates in full.
    const QString firstFormat = first.year() != last.year()     ? QStringLiteral("d MMMM yyyy")
                                : first.month() != last.month() ? QStringLiteral("d MMMM")
                                                                : QStringLiteral("d");
    return locale.toString(first, firstFormat) + QStringLiteral(" - ") +
           locale.toString(last, QStringLiteral("d MMMM yyyy"));
}

void CPlannerCtrl::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    PaintPeriod(painter);
    const QList<QDate> days = VisibleDays();
    // The area below the period line. qMax keeps its height from going negative when the widget is
    // shorter than that line.
    const QRect area(0, kPeriodHeight, width(), qMax(0, height() - kPeriodHeight));
    if (m_nMode == kModeMonth)
        PaintMonth(painter, days, area);
    else
        PaintColumns(painter, days, area);
}

void CPlannerCtrl::PaintPeriod(QPainter& painter)
{
    const QRect line(0, 0, width(), kPeriodHeight);
    painter.fillRect(line, CMirelBCGPVisualManager2007::GridCaptionBackground());
    painter.save();
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(CMirelBCGPVisualManager2007::GridCaptionText());
    painter.drawText(line.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, PeriodText());
    painter.restore();
}

void CPlannerCtrl::PaintDayCell(QPainter& painter, const QRect& cell, const QDate& day, const QString& caption)
{
    const QRect captionRect(cell.left(), cell.top(), cell.width(), kCaptionHeight);
    const bool today = day == QDate::currentDate();
    painter.fillRect(captionRect, today ? QColor(251, 208, 107) : CMirelBCGPVisualManager2007::GridCaptionBackground());
    painter.setPen(CMirelBCGPVisualManager2007::GridCaptionText());
    painter.drawText(captionRect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, caption);
    painter.setPen(QColor(190, 198, 210));
    painter.drawRect(cell.adjusted(0, 0, -1, -1));

    const QStringList titles = TitlesOn(day);
    QRect line(cell.left() + 3, cell.top() + kCaptionHeight + 3, cell.width() - 6, kLineHeight);
    for (const QString& title : titles) {
        // Bars that would pass the cell's bottom are not drawn, so a crowded day shows only what
        // fits.
        if (line.bottom() > cell.bottom())
            break;
        painter.fillRect(line, QColor(214, 228, 247));
        painter.setPen(QColor(70, 110, 170));
        painter.drawRect(line.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawText(
            line.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
            painter.fontMetrics().elidedText(StartText(day, title) + title, Qt::ElideRight, line.width() - 6));
        line.translate(0, kLineHeight + 2);
    }
}

void CPlannerCtrl::PaintColumns(QPainter& painter, const QList<QDate>& days, const QRect& area)
{
    if (days.isEmpty())
        return;
    const QLocale locale;
    // Integer division leaves a remainder, and the last column takes it. A width of 803 over 7
    // days gives columns of 114 pixels and a last column of 803 - 684 = 119.
    const int columnWidth = area.width() / int(days.size());
    for (int i = 0; i < days.size(); ++i) {
        const int left = area.left() + i * columnWidth;
        const int right = i + 1 == days.size() ? area.right() + 1 : left + columnWidth;
        const QDate& day = days.at(i);
        PaintDayCell(painter, QRect(left, area.top(), right - left, area.height()), day,
                     locale.toString(day, QStringLiteral("ddd d MMM")));
    }
}

void CPlannerCtrl::PaintMonth(QPainter& painter, const QList<QDate>& days, const QRect& area)
{
    constexpr int kColumns = 7;
    // Month mode always gives 42 days, so 6 rows. Every cell uses the integer quotient, so any
    // remainder of the width or height lies past the last cells.
    const int rows = int(days.size()) / kColumns;
    if (rows == 0)
        return;
    const QLocale locale;
    const int cellWidth = area.width() / kColumns;
    const int cellHeight = area.height() / rows;
    for (int i = 0; i < days.size(); ++i) {
        const QDate& day = days.at(i);
        const QRect cell(area.left() + (i % kColumns) * cellWidth, area.top() + (i / kColumns) * cellHeight, cellWidth,
                         cellHeight);
        const QString caption =
            day.day() == 1 || i == 0 ? locale.toString(day, QStringLiteral("d MMM")) : QString::number(day.day());
        PaintDayCell(painter, cell, day, caption);
        // Days from the neighbouring months get a faint dark overlay below their caption.
        if (day.month() != m_date.month())
            painter.fillRect(cell.adjusted(1, kCaptionHeight, -1, -1), QColor(0, 0, 0, 12));
    }
}
