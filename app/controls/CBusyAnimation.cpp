/*
 * Draws a row of kSlots rounded squares in the highlight colour. While playing, a timer moves the
 * brightest square one slot every 90 ms, with fainter squares trailing behind it; once stopped,
 * every square is drawn faint.
 */
#include "CBusyAnimation.h"

#include <QPainter>
#include <QTimerEvent>

CBusyAnimation::CBusyAnimation(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void CBusyAnimation::Play()
{
    m_timer.start(90, this);
}

void CBusyAnimation::Stop()
{
    m_timer.stop();
    // The repaint draws the faint, stopped state at once.
    update();
}

void CBusyAnimation::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The square size is half the height or the width divided by 24, whichever is smaller, and
    // never less than 4; the gaps between squares are the same size.
    const int side = qMax(4, qMin(height() / 2, width() / (kSlots * 2)));
    const int gap = side;
    const int total = kSlots * side + (kSlots - 1) * gap;
    const int left = (width() - total) / 2;
    const int top = (height() - side) / 2;
    for (int i = 0; i < kSlots; ++i) {
        const int distance = (m_frame - i + kSlots) % kSlots;
        QColor colour = palette().color(QPalette::Highlight);
        // The alpha is 255 for distance 0, 195 for 1, 135 for 2 and 75 for 3; from 4 on it stays
        // at 40, so the bright trail is four squares long.
        colour.setAlpha(IsPlaying() ? qMax(40, 255 - distance * 60) : 40);
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRect(left + i * (side + gap), top, side, side), 2, 2);
    }
}

void CBusyAnimation::timerEvent(QTimerEvent* event)
{
    // Timer events that belong to other timers are passed on to the base class.
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_frame = (m_frame + 1) % kSlots;
    update();
}
