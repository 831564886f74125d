#pragma once

#include <QColor>
#include <QEvent>
#include <QPointer>
#include <QWidget>

// A small topmost window that shows a text that does not fit its cell, or a text of several
// lines (";" separates them). It holds the mouse while shown and hands every click and key
// back to the window underneath, so the user works through it.
class CTitleTip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLineHeight = 15;
    static constexpr int kCharWidth = 5;

    CTitleTip();

    // Only the first call counts.
    bool Create(QWidget* parent);

    // rect and hover are in the parent's coordinates; an invalid colour is "not set". A long
    // title is cut as ShownText cuts it.
    void Show(const QRect& rect, const QString& title, int xOffset = 0, const QRect* hover = nullptr,
              const QFont* font = nullptr, const QColor& textColor = {}, const QColor& backColor = {});
    void Hide();
    // The text the tip shows.
    QString Text() const { return m_strText; }

    // " text " with every ";" turned into a line break.
    static QString TipText(const QString& title);

protected:
    // While shown: a key press hides the tip and goes on to the window that has the focus;
    // the program losing the focus hides it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSize TextSize(const QString& text) const;
    void ForwardMouse(QMouseEvent* event, QEvent::Type type);

    QPointer<QWidget> m_pParentWnd;
    QRect m_rectHover; // global coordinates
    qint64 m_lastLeftPress = 0;
    int m_dblClickTime = 0;
    bool m_bCreated = false;
    QString m_strText;
    QColor m_crText;
    QColor m_crBack;
};
