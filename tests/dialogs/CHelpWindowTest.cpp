/*
 * Checks the help window from three sides: how topic numbers are remapped, whether every topic the
 * program opens resolves to a page the window can show, and whether the bundled pages hold no
 * script or outside address and link only to resources that exist. The last test chains
 * CMirelPropSheet::HelpTopic, CHelpWindow::RemapTopic and TopicPage, as the wizard's help link
 * does, and requires the loaded page's title to name the step.
 */
#include "CHelpWindow.h"
#include "CMirelPropSheet.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

TEST(HelpWindow, TopicsAreRemappedAndEveryTopicTheProgramOpensHasAPage)
{
    // Three topics are moved to other numbers while others, such as 1203, pass through unchanged;
    // their targets 1510, 1521 and 1522 are in the list below, so the remapped topics are also
    // checked for pages.
    EXPECT_EQ(CHelpWindow::RemapTopic(1508), 1510);
    EXPECT_EQ(CHelpWindow::RemapTopic(1505), 1521);
    EXPECT_EQ(CHelpWindow::RemapTopic(1507), 1522);
    EXPECT_EQ(CHelpWindow::RemapTopic(1203), 1203);

    // ShowPage returns false when the page cannot be loaded, and CurrentPage must then name
    // exactly the page just asked for.
    const int topics[] = {1201, 1203, 1204, 1205, 1206, 1207, 1208, 1209, 2005, 1510, 1521, 1522};
    CHelpWindow window;
    for (int topic : topics) {
        EXPECT_TRUE(window.ShowPage(CHelpWindow::TopicPage(topic))) << topic;
        EXPECT_EQ(window.CurrentPage(), CHelpWindow::TopicPage(topic));
    }
    EXPECT_TRUE(window.ShowPage(CHelpWindow::IndexPage()));
    // Topic 4711 has no page, so ShowPage fails and the index page loaded just before stays
    // current.
    EXPECT_FALSE(window.ShowPage(CHelpWindow::TopicPage(4711)));
    EXPECT_EQ(window.CurrentPage(), CHelpWindow::IndexPage()) << "a missing page leaves the window as it was";
}

TEST(HelpWindow, PagesLinkOnlyToEachOtherAndHoldNoScript)
{
    // Same topic list as the test above, so a topic added there must be added here too to be
    // scanned.
    const int topics[] = {1201, 1203, 1204, 1205, 1206, 1207, 1208, 1209, 2005, 1510, 1521, 1522};
    QStringList pages{CHelpWindow::IndexPage()};
    for (int topic : topics)
        pages.append(CHelpWindow::TopicPage(topic));
    for (const QString& page : pages) {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive)) << page.toStdString();
        // Any "http" text, inside a link or not, fails the page.
        EXPECT_FALSE(html.contains(QStringLiteral("http"), Qt::CaseInsensitive)) << page.toStdString();
        // Each target is taken exactly as written and looked up under the ":/help/" resource
        // prefix, so a target with a "#" fragment only passes if a resource of that full name
        // exists.
        static const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
        for (auto match = link.globalMatch(html); match.hasNext();) {
            const QString target = match.next().captured(1);
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + target))
                << page.toStdString() << " -> " << target.toStdString();
        }
    }
}

// The wizard's help link picks its topic by page index and the save pages' flags. The file
// wizard and the save wizard share the first two indexes, so those topics cover both pages.
TEST(HelpWindow, EveryWizardPageOpensAPageAboutItsOwnStep)
{
    struct Step
    {
        const char* page;
        int index;
        bool flag1;
        bool flag2;
        const char* subject;
    };
    // Steps with the same index differ only in the two flags; index 3, for instance, gives PST,
    // MSG, mail store or files. The subject is matched against the page title, ignoring case.
    const Step steps[] = {
        {"file selection", 0, false, false, "archives"},
        {"Information", 1, false, false, "Information"},
        {"output type", 0, false, false, "output"},
        {"filters for PST and MSG", 1, true, false, "filters"},
        {"filters for other outputs", 1, false, false, "filters"},
        {"PST split and prefix", 2, true, true, "PST"},
        {"PST destination", 3, true, true, "PST"},
        {"MSG destination", 3, true, false, "MSG"},
        {"mail store folder", 3, false, true, "mail store"},
        {"file destination", 3, false, false, "files"},
        {"IMAP login", 4, false, false, "IMAP"},
        {"MBOX client and folder", 5, false, false, "MBOX"},
    };
    CHelpWindow window;
    // The title is read from the first QTextBrowser child the window holds.
    const auto* browser = window.findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    for (const Step& step : steps) {
        const int topic = CMirelPropSheet::HelpTopic(step.index, step.flag1, step.flag2);
        ASSERT_TRUE(window.ShowPage(CHelpWindow::TopicPage(CHelpWindow::RemapTopic(topic)))) << step.page;
        EXPECT_TRUE(browser->documentTitle().contains(QLatin1String(step.subject), Qt::CaseInsensitive))
            << step.page << " opens topic " << topic << ": " << browser->documentTitle().toStdString();
    }
}

} // namespace
