/*
 * Checks that the built-in resources are present and usable. Every folder-kind and item-type icon,
 * the application icon and three toolbar icons must each draw at least one visible pixel at 16x16.
 * Indices just past either end must give null icons. The listed pages, data tables and splash
 * image must each open from the resource system with a nonzero size. The counts 15 and 14 are
 * pinned, so adding a kind or type means changing them here.
 */
#include "CResourceIcons.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPixmap>

namespace {

// An icon that draws something: at least one pixel is not transparent.
bool Draws(const QIcon& icon)
{
    // Rendering at 16x16 and scanning the alpha channel catches icons that load but are blank. A
    // null icon gives an empty pixmap, so the loops never run and the result is false.
    const QImage image = icon.pixmap(16, 16).toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(CResourceIcons, EveryFolderKindAndItemTypeHasAPicture)
{
    EXPECT_EQ(CResourceIcons::FolderKindCount(), 15);
    EXPECT_EQ(CResourceIcons::ItemTypeCount(), 14);
    for (int kind = 0; kind < CResourceIcons::FolderKindCount(); ++kind)
        EXPECT_TRUE(Draws(CResourceIcons::FolderKind(kind))) << "folder kind " << kind;
    for (int type = 0; type < CResourceIcons::ItemTypeCount(); ++type)
        EXPECT_TRUE(Draws(CResourceIcons::ItemType(type))) << "item type " << type;
    EXPECT_TRUE(CResourceIcons::FolderKind(15).isNull());
    EXPECT_TRUE(CResourceIcons::ItemType(-1).isNull());
    EXPECT_TRUE(Draws(CResourceIcons::Application()));
    for (const char* name : {"select-file", "find", "help"})
        EXPECT_TRUE(Draws(CResourceIcons::Named(QStringLiteral(":/icons/toolbar/%1.svg").arg(QLatin1String(name)))));
}

TEST(CResourceIcons, StatusPagesAndDataTablesAreBuiltIn)
{
    for (const char* path :
         {":/pages/progress.html", ":/pages/completed.html", ":/pages/start.html", ":/data/mapi-property-tags.tsv",
          ":/data/mapi-named-properties.tsv", ":/data/mapi-property-sets.tsv", ":/images/splash.svg"}) {
        QFile file(QString::fromLatin1(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        EXPECT_GT(file.size(), 0) << path;
    }
}
