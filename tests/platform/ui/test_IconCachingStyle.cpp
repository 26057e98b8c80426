// The application style makes each standard icon once: every request gives the
// image the platform's style gives for that icon and layout direction, and two
// requests for one icon share it, with or without an option (tool bars pass one).
#include "platform/ui/IconCachingStyle.h"
#include "tests/support/QtApp.h"

#include <QApplication>
#include <QImage>
#include <QStyleFactory>
#include <QStyleOption>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Renders the icon at 16 by 16 and converts it to ARGB32, so two images compare equal by their
// pixels whatever format each pixmap came in.
QImage imageOf(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

struct DirectionScope {
    // The default member initializer runs before the constructor body, so saved holds the
    // direction in force before this scope changed it.
    Qt::LayoutDirection saved = QGuiApplication::layoutDirection();
    explicit DirectionScope(Qt::LayoutDirection d) { QGuiApplication::setLayoutDirection(d); }
    // Restores the earlier direction even when an ASSERT leaves the test early, so later tests see
    // the application as it was.
    ~DirectionScope() { QGuiApplication::setLayoutDirection(saved); }
};

} // namespace

TEST(IconCachingStyleTest, EachIconAndDirectionGetsThePlatformStylesOwnImageOnce)
{
    testing_support::ensureApplication();
    const QString name = QApplication::style()->name();
    ui::IconCachingStyle cached(QStyleFactory::create(name));
    // plain is a second, separate instance of the same platform style, used only as the reference
    // picture for each icon.
    std::unique_ptr<QStyle> plain(QStyleFactory::create(name));
    const QStyle::StandardPixmap icons[] = {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ArrowBack,
                                            QStyle::SP_ArrowForward, QStyle::SP_DialogSaveButton, QStyle::SP_TrashIcon,
                                            QStyle::SP_MessageBoxInformation};
    QHash<QPair<int, bool>, QImage> seen;
    // Left to right is visited again after right to left: a cache that ignored the direction would
    // now return the mirrored image, and the third pass overwrites the left-to-right entries in
    // seen with what it gets.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft, Qt::LeftToRight}) {
        DirectionScope scope(direction);
        for (const QStyle::StandardPixmap icon : icons) {
            SCOPED_TRACE(testing::Message() << "icon " << int(icon) << ", right to left " << (direction == Qt::RightToLeft));
            const QIcon first = cached.standardIcon(icon);
            const QImage expected = imageOf(plain->standardIcon(icon));
            // Two null images would compare equal, so an icon the platform style does not draw
            // must stop the test rather than pass it.
            ASSERT_FALSE(expected.isNull());
            EXPECT_EQ(imageOf(first), expected);
            // Equal cache keys show the second request returns the same shared icon, not just an
            // equal picture.
            EXPECT_EQ(cached.standardIcon(icon).cacheKey(), first.cacheKey());
            seen.insert({int(icon), direction == Qt::RightToLeft}, imageOf(first));
        }
    }
    // The arrows turn with the direction; a cache by icon alone would keep the first.
    for (const QStyle::StandardPixmap arrow : {QStyle::SP_ArrowBack, QStyle::SP_ArrowForward})
        EXPECT_NE(seen.value({int(arrow), false}), seen.value({int(arrow), true})) << int(arrow);
    // If back and forward looked alike, the direction checks above could not tell a mirrored arrow
    // from an unchanged one.
    EXPECT_NE(seen.value({int(QStyle::SP_ArrowBack), false}), seen.value({int(QStyle::SP_ArrowForward), false}));
}

TEST(IconCachingStyleTest, AnIconAskedForWithAnOptionFollowsTheOptionsDirection)
{
    testing_support::ensureApplication();
    const QString name = QApplication::style()->name();
    ui::IconCachingStyle cached(QStyleFactory::create(name));
    std::unique_ptr<QStyle> plain(QStyleFactory::create(name));
    QStyleOption rtl;
    rtl.direction = Qt::RightToLeft;
    QStyleOption ltr;
    ltr.direction = Qt::LeftToRight;
    // The second round asks again for icons already made in the first, so it checks cached answers
    // against the option's direction too.
    for (int round = 0; round < 2; ++round)
        for (const QStyleOption* option : {&rtl, &ltr}) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", right to left " << (option == &rtl));
            EXPECT_EQ(imageOf(cached.standardIcon(QStyle::SP_ArrowBack, option)),
                      imageOf(plain->standardIcon(QStyle::SP_ArrowBack, option)));
        }
    // With the same option, two requests share one icon object.
    EXPECT_EQ(cached.standardIcon(QStyle::SP_ArrowBack, &rtl).cacheKey(), cached.standardIcon(QStyle::SP_ArrowBack, &rtl).cacheKey());
}

TEST(IconCachingStyleTest, TheApplicationTakesItOnceOverItsOwnStyle)
{
    testing_support::ensureApplication();
    const QString name = QApplication::style()->name();
    ui::UseIconCachingStyle();
    auto* style = qobject_cast<ui::IconCachingStyle*>(QApplication::style());
    ASSERT_TRUE(style);
    EXPECT_EQ(style->baseStyle()->name(), name);
    // A second call must not wrap the wrapper: the application keeps the same style object.
    ui::UseIconCachingStyle();
    EXPECT_EQ(QApplication::style(), style);
}
