#include "CHelpWindow.h"

#include <QApplication>
#include <QFile>
#include <QHideEvent>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWindow>

int CHelpWindow::RemapTopic(int topic)
{
    switch (topic) {
    case 1508:
        return 1510;
    case 1505:
        return 1521;
    case 1507:
        return 1522;
    default:
        return topic;
    }
}

QString CHelpWindow::TopicPage(int topic)
{
    return QStringLiteral(":/help/%1.html").arg(topic);
}

QString CHelpWindow::IndexPage()
{
    return QStringLiteral(":/help/index.html");
}

CHelpWindow::CHelpWindow(QWidget* parent) : QDialog(parent), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(tr("Help"));
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(false);
    m_browser->setOpenLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(640, 560);
}

bool CHelpWindow::ShowPage(const QString& page)
{
    if (!QFile::exists(page))
        return false;
    m_browser->setSource(QUrl(QStringLiteral("qrc") + page));
    return true;
}

QString CHelpWindow::CurrentPage() const
{
    const QString url = m_browser->source().toString();
    return url.startsWith(QStringLiteral("qrc:")) ? url.mid(3) : url;
}

void CHelpWindow::ShowOver(QWidget* owner)
{
    m_owner = owner != nullptr ? owner->window() : nullptr;
    // create(), not winId(): winId() marks the window native, and a native window with a parent
    // widget turns every child of that parent (the main window's bars and panes) into a native
    // window of its own, which the main window's composed painting no longer reaches.
    create();
    if (m_owner != nullptr && m_owner->windowHandle() != nullptr)
        windowHandle()->setTransientParent(m_owner->windowHandle());
    show();
    raise();
    activateWindow();
}

// The keyboard goes back to the window help was asked from, or to a modal window that came up
// meanwhile and blocks it, or, when that window has gone, to the window that holds help.
void CHelpWindow::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* target = modal != nullptr && modal != this ? modal : m_owner.data();
    if (target == nullptr || !target->isVisible())
        target = parentWidget();
    if (target != nullptr && target->isVisible())
        target->activateWindow();
}
