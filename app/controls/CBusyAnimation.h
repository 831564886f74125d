#pragma once

#include <QBasicTimer>
#include <QWidget>

// A small "working" animation: a block that sweeps along a row of slots while running.
class CBusyAnimation : public QWidget
{
    Q_OBJECT

public:
    explicit CBusyAnimation(QWidget* parent = nullptr);

    void Play();
    void Stop();
    bool IsPlaying() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    static constexpr int kSlots = 12;
    QBasicTimer m_timer;
    int m_frame = 0;
};
