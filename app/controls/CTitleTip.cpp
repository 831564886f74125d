/*
 * Shows a frameless topmost tip over a parent cell when its text is too wide or has several lines.
 * Create must run first, with the parent; Show then measures the text, places the tip 20 pixels
 * below and right of the cell, grabs the mouse and filters the whole application's events. Hide
 * undoes the grab and the filter. While the tip is up, mouse presses and key presses hide it and
 * are posted again to the widget underneath or to the parent, so the user works through the tip. A
 * move outside the hover rectangle does the same.
 */
#include "CTitleTip.h"

#include "ShownText.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QPainter>

namespace {
const QString kLineBreak = QStringLiteral("\r\n");
}

CTitleTip::CTitleTip() : m_dblClickTime(QApplication::doubleClickInterval())
{
    // The tip never takes the focus from the window beneath it.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

bool CTitleTip::Create(QWidget* parent)
{
    if (m_bCreated)
        return true;
    m_pParentWnd = parent;
    // Reparenting with these flags makes the widget a tool-tip window above others, with no frame.
    setParent(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_bCreated = true;
    return true;
}

QString CTitleTip::TipText(const QString& title)
{
    // Example: "a;bb" becomes " a\r\nbb ", two lines.
    QString text = QLatin1Char(' ') + title + QLatin1Char(' ');
    text.replace(QLatin1Char(';'), kLineBreak);
    return text;
}

QSize CTitleTip::TextSize(const QString& text) const
{
    const QFontMetrics metrics(font());
    if (!text.contains(kLineBreak))
        return metrics.size(Qt::TextSingleLine, text);
    // Each line gets 15 pixels and each character of the longest line 5, counting its line
    // break; the measured width wins where the font is wider.
    const QStringList lines = text.split(kLineBreak);
    int longest = 0;
    int measured = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Every line but the last also counts the two characters of its break.
        const bool hasBreak = i + 1 < lines.size();
        longest = qMax(longest, static_cast<int>(lines.at(i).size() + (hasBreak ? kLineBreak.size() : 0)));
        measured = qMax(measured, metrics.horizontalAdvance(lines.at(i)));
    }
    // Example for " a\r\nbb ": longest is 4 (" a" plus its break), 4*5=20 pixels unless the font
    // measures wider, and height is 2*15=30.
    return {qMax(longest * kCharWidth, measured), static_cast<int>(lines.size()) * kLineHeight};
}

void CTitleTip::Show(const QRect& rect, const QString& title, int xOffset, const QRect* hover, const QFont* font,
                     const QColor& textColor, const QColor& backColor)
{
    // Before Create, m_pParentWnd is still null, so the check below returns.
    if (!m_bCreated && !Create(m_pParentWnd))
        return;
    if (rect.isEmpty() || isVisible() || m_pParentWnd.isNull())
        return;
    // With no focused widget and no active window, the program is in the background and shows no
    // tip.
    if (QApplication::focusWidget() == nullptr && QApplication::activeWindow() == nullptr)
        return;

    // The rectangle is grown by one pixel on its right and bottom, since QRect::contains also
    // counts the edge pixels.
    const QRect hoverRect = (hover != nullptr ? *hover : rect).adjusted(0, 0, 1, 1);
    m_rectHover = QRect(m_pParentWnd->mapToGlobal(hoverRect.topLeft()), hoverRect.size());
    m_strText = TipText(ShownText(title));
    setFont(font != nullptr ? *font : m_pParentWnd->font());
    m_crText = textColor;
    m_crBack = backColor;

    const bool multiLine = m_strText.contains(kLineBreak);
    const QSize textSize = TextSize(m_strText);
    // Example: rect from x 0 to 199, text 150 wide, xOffset 10: 0+20+150+20=190 is not past 199,
    // so a single-line text fits and no tip is shown.
    const bool doesNotFit = rect.left() + 20 + textSize.width() + 2 * xOffset > rect.right();
    if (!doesNotFit && !multiLine)
        return;

    const QPoint topLeft = m_pParentWnd->mapToGlobal(rect.topLeft() + QPoint(20, 20));
    setGeometry(QRect(topLeft, QSize(textSize.width() + xOffset, textSize.height())));
    show();
    raise();
    // The grab sends every mouse event to the tip; the handlers below pass them on.
    grabMouse();
    // An application-wide filter sees key presses and loss of activation wherever they are sent.
    qApp->installEventFilter(this);
}

void CTitleTip::Hide()
{
    if (!m_bCreated)
        return;
    qApp->removeEventFilter(this);
    // The grab is released only if the tip still holds it, so a second Hide does nothing harmful.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    hide();
}

bool CTitleTip::eventFilter(QObject* /*watched*/, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ApplicationDeactivate:
        Hide();
        break;
    case QEvent::ApplicationStateChange:
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            Hide();
        break;
    default:
        break;
    }
    // Events are only watched, never consumed.
    return false;
}

void CTitleTip::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_crBack.isValid() ? m_crBack : palette().color(QPalette::ToolTipBase));
    painter.setPen(m_crText.isValid() ? m_crText : palette().color(QPalette::ToolTipText));
    QString shown = m_strText;
    shown.replace(kLineBreak, QStringLiteral("\n"));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Moves inside the hover rectangle keep the tip; the first move outside hides it and is passed to
// the window beneath.
void CTitleTip::mouseMoveEvent(QMouseEvent* event)
{
    if (m_rectHover.contains(event->globalPosition().toPoint()))
        return;
    Hide();
    ForwardMouse(event, QEvent::MouseMove);
}

void CTitleTip::mousePressEvent(QMouseEvent* event)
{
    Hide();
    QEvent::Type type = QEvent::MouseButtonPress;
    // While the mouse is grabbed, the window beneath never sees the tip's clicks, so a second left
    // press within the system double-click interval is posted as a double click.
    if (event->button() == Qt::LeftButton) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now - m_lastLeftPress <= m_dblClickTime)
            type = QEvent::MouseButtonDblClick;
        m_lastLeftPress = now;
    }
    ForwardMouse(event, type);
}

void CTitleTip::mouseDoubleClickEvent(QMouseEvent* event)
{
    Hide();
    ForwardMouse(event, QEvent::MouseButtonDblClick);
}

void CTitleTip::keyPressEvent(QKeyEvent* event)
{
    Hide();
    if (!m_pParentWnd.isNull()) {
        // A copy is posted, because the queue takes ownership of the event it is given.
        QCoreApplication::postEvent(m_pParentWnd, new QKeyEvent(event->type(), event->key(), event->modifiers(),
                                                                event->text(), event->isAutoRepeat()));
    }
}

// Hands a mouse event to the window under the cursor, in that window's coordinates.
void CTitleTip::ForwardMouse(QMouseEvent* event, QEvent::Type type)
{
    const QPointF global = event->globalPosition();
    QWidget* target = QApplication::widgetAt(global.toPoint());
    // Nothing is posted back to the tip itself, nor into empty space.
    if (target == nullptr || target == this)
        return;
    QCoreApplication::postEvent(target, new QMouseEvent(type, target->mapFromGlobal(global), global, event->button(),
                                                        event->buttons(), event->modifiers()));
}
