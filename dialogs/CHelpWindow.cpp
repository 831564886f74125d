#include "CHelpWindow.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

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
