/*
 * Tests for the help window. The first test checks that three topic numbers are remapped and that
 * other numbers pass through unchanged. It also checks that every topic page the program opens can
 * be shown and becomes current, and that a missing page is refused without changing the view. The
 * second test reads each page from resources and rejects script tags and any "http" text. It also
 * requires every href to name a file under ":/help/".
 */
#include "CHelpWindow.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(HelpWindow, TopicsAreRemappedAndEveryTopicTheProgramOpensHasAPage)
{
    EXPECT_EQ(CHelpWindow::RemapTopic(1508), 1510);
    EXPECT_EQ(CHelpWindow::RemapTopic(1505), 1521);
    EXPECT_EQ(CHelpWindow::RemapTopic(1507), 1522);
    EXPECT_EQ(CHelpWindow::RemapTopic(1203), 1203);

    // This list holds the remapped targets (1510, 1521, 1522), not their sources; the second test
    // uses the same twelve topics.
    const int topics[] = {1201, 1203, 1204, 1205, 1206, 1207, 1208, 1209, 2005, 1510, 1521, 1522};
    CHelpWindow window;
    for (int topic : topics) {
        EXPECT_TRUE(window.ShowPage(CHelpWindow::TopicPage(topic))) << topic;
        EXPECT_EQ(window.CurrentPage(), CHelpWindow::TopicPage(topic));
    }
    EXPECT_TRUE(window.ShowPage(CHelpWindow::IndexPage()));
    // Topic 4711 has no page, so ShowPage returns false; the check below confirms that the index
    // page shown just before is still current.
    EXPECT_FALSE(window.ShowPage(CHelpWindow::TopicPage(4711)));
    EXPECT_EQ(window.CurrentPage(), CHelpWindow::IndexPage()) << "a missing page leaves the window as it was";
}

TEST(HelpWindow, PagesLinkOnlyToEachOtherAndHoldNoScript)
{
    const int topics[] = {1201, 1203, 1204, 1205, 1206, 1207, 1208, 1209, 2005, 1510, 1521, 1522};
    QStringList pages{CHelpWindow::IndexPage()};
    for (int topic : topics)
        pages.append(CHelpWindow::TopicPage(topic));
    for (const QString& page : pages) {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive)) << page.toStdString();
        // The match ignores case and also catches "https", so no page may contain an external
        // link.
        EXPECT_FALSE(html.contains(QStringLiteral("http"), Qt::CaseInsensitive)) << page.toStdString();
        static const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
        for (auto match = link.globalMatch(html); match.hasNext();) {
            const QString target = match.next().captured(1);
            // Each href is taken as a path relative to the help resource folder and must exist
            // there.
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + target))
                << page.toStdString() << " -> " << target.toStdString();
        }
    }
}

} // namespace
