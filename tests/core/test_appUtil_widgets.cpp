/*
 * Tests the widget-side helpers of appUtil: posting key events, the keyboard layout functions on a
 * platform without X11, parsing of XKB symbol strings, ClearDir letting pending events run, and
 * the grid painting functions. Tests that need Qt call ensureApplication first. The painting tests
 * draw into a 200 by 60 image filled with a colour the palette never uses and then read single
 * pixels. Each expected colour therefore shows which part of the drawing reached that pixel.
 */
#include "core/appUtil.h"
#include "tests/support/QtApp.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

// Records every key press and release it receives, in order, with key, modifiers and text, so a
// test can read back what was delivered.
class KeyRecorder : public QWidget {
public:
    struct Key {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
    };
    QList<Key> keys;

protected:
    void keyPressEvent(QKeyEvent* e) override { keys.append({e->type(), e->key(), e->modifiers(), e->text()}); }
    void keyReleaseEvent(QKeyEvent* e) override { keys.append({e->type(), e->key(), e->modifiers(), e->text()}); }
};

TEST(PostKeyExTest, PostsAPressAndAReleaseAndDeliversThem)
{
    testing_support::ensureApplication();
    KeyRecorder w;
    // The two calls with a widget give four events, a press then a release for each. The null
    // target adds none. The events are read right after the calls, without running an event loop.
    PostKeyEx(&w, Qt::Key_A, Qt::ShiftModifier, false);
    PostKeyEx(&w, Qt::Key_F2, Qt::AltModifier | Qt::ControlModifier, true);
    PostKeyEx(nullptr, Qt::Key_A, Qt::NoModifier, false); // nothing happens
    ASSERT_EQ(w.keys.size(), 4); // delivered before PostKeyEx returned
    EXPECT_EQ(w.keys[0].type, QEvent::KeyPress);
    EXPECT_EQ(w.keys[1].type, QEvent::KeyRelease);
    EXPECT_EQ(w.keys[0].key, int(Qt::Key_A));
    EXPECT_EQ(w.keys[0].mods, Qt::ShiftModifier);
    EXPECT_EQ(w.keys[0].text, QStringLiteral("A"));
    EXPECT_EQ(w.keys[2].key, int(Qt::Key_F2));
    EXPECT_EQ(w.keys[2].mods, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(w.keys[3].type, QEvent::KeyRelease);
}

TEST(KeyboardLayout, QuietWithoutX11)
{
    testing_support::ensureApplication();
    // On any platform other than xcb, the layout setters leave the results below unchanged: the
    // current layout reads as EN and Caps Lock reads as off.
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    SetRussianLayout();
    SetEnglishLayout();
    EXPECT_EQ(CurrentLayoutName(), QStringLiteral("EN"));
    EXPECT_FALSE(IsCapsLockOn());
}

TEST(KeyboardLayout, GroupsFromXkbSymbols)
{
    // A layout is the name right after pc, or one carrying a :N group number, with any (variant)
    // dropped. Entries such as inet, group, capslock and terminate are skipped, and groups come
    // out in order: us(intl), ru(phonetic):2 and de:3 give us, ru, de.
    const struct {
        const char* symbols;
        QStringList groups;
    } cases[] = {
        {"pc+us+ru:2+inet(evdev)+group(alt_shift_toggle)", {QStringLiteral("us"), QStringLiteral("ru")}},
        {"pc+ru+us:2+inet(evdev)+capslock(grouplock)", {QStringLiteral("ru"), QStringLiteral("us")}},
        {"pc+us(intl)+ru(phonetic):2+de:3+terminate(ctrl_alt_bksp)",
         {QStringLiteral("us"), QStringLiteral("ru"), QStringLiteral("de")}},
        {"pc+gb+inet(evdev)", {QStringLiteral("gb")}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XkbGroupLayouts(QString::fromLatin1(c.symbols)), c.groups) << c.symbols;
}

TEST(ClearDirEvents, PendingEventsRunWhileClearing)
{
    testing_support::ensureApplication();
    testing_support::TempDir dir;
    for (int i = 0; i < 3; ++i) {
        QFile f(dir.file(QStringLiteral("f%1").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    bool ran = false;
    // A zero-time single shot fires only when events are processed. No event loop runs here, so
    // ran being true shows that ClearDir processes pending events while it works.
    QTimer::singleShot(0, [&] { ran = true; });
    ClearDir(dir.path());
    EXPECT_TRUE(ran);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// ---- Grid painting ----

class Painting : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ensureApplication();
        // The background matches none of the palette colours below, nor black, so any pixel still
        // equal to it was not painted.
        image.fill(background);
        palette.setColor(QPalette::Button, QColor(200, 200, 200));
        palette.setColor(QPalette::ButtonText, QColor(0, 0, 255));
        palette.setColor(QPalette::Light, QColor(255, 255, 255));
        palette.setColor(QPalette::Dark, QColor(100, 100, 100));
    }
    QColor at(int x, int y) const { return image.pixelColor(x, y); }
    // True when some pixel of the rectangle has the colour.
    bool has(const QRect& r, const QColor& c) const
    {
        // QRect right and bottom are inclusive (left + width − 1), so the loops cover exactly the
        // rectangle's pixels.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (at(x, y) == c)
                    return true;
        return false;
    }

    const QColor background{10, 20, 30};
    QImage image{200, 60, QImage::Format_RGB32};
    QPalette palette;
};

TEST_F(Painting, CellEdgeIsRaisedAroundTheEnlargedRectangle)
{
    {
        // The painter lives in its own block, so painting has ended before pixels are read.
        QPainter p(&image);
        DrawCellEdge(p, QRect(10, 10, 20, 10), palette); // enlarged: x 9..30, y 9..20
    }
    // Light on top and left, dark on bottom and right, as for a raised button. No fill is drawn,
    // so pixels inside the edge keep the background.
    EXPECT_EQ(at(15, 9), QColor(255, 255, 255));  // top
    EXPECT_EQ(at(9, 15), QColor(255, 255, 255));  // left
    EXPECT_EQ(at(15, 20), QColor(100, 100, 100)); // bottom
    EXPECT_EQ(at(30, 15), QColor(100, 100, 100)); // right
    EXPECT_EQ(at(30, 9), QColor(100, 100, 100));  // the right side wins the corner
    EXPECT_EQ(at(15, 15), background);            // inside untouched
    EXPECT_EQ(at(31, 15), background);
}

TEST_F(Painting, TitleCellFramedOrFlat)
{
    const QRect cell(10, 10, 50, 20); // x 10..59, y 10..29
    {
        QPainter p(&image);
        // A framed title gets a black frame one pixel outside the cell, except at the top, where
        // the frame sits on the cell's first row. Inside it come a raised edge on the cell border,
        // the button fill and the text.
        DrawTitleCell(p, cell, QStringLiteral("Итого"), Qt::AlignLeft, 0, FontStyle::Bold, palette);
    }
    EXPECT_EQ(at(9, 20), QColor(Qt::black));  // frame: enlarged by 1, top moved down by 1
    EXPECT_EQ(at(60, 20), QColor(Qt::black));
    EXPECT_EQ(at(30, 30), QColor(Qt::black));
    EXPECT_EQ(at(30, 10), QColor(Qt::black));
    EXPECT_EQ(at(30, 9), background);
    EXPECT_EQ(at(10, 20), QColor(255, 255, 255)); // raised edge inside the frame
    EXPECT_EQ(at(59, 20), QColor(100, 100, 100));
    EXPECT_TRUE(has(cell, QColor(200, 200, 200)));
    EXPECT_TRUE(has(cell, QColor(0, 0, 255))); // the text in the button text colour

    image.fill(background);
    {
        QPainter p(&image);
        // FlatTitleOption drops the frame and the edge: the fill covers the cell corner to corner
        // and nothing is drawn outside it.
        DrawTitleCell(p, cell, QString(), Qt::AlignLeft, FlatTitleOption, {}, palette);
    }
    EXPECT_EQ(at(10, 10), QColor(200, 200, 200));
    EXPECT_EQ(at(59, 29), QColor(200, 200, 200));
    EXPECT_EQ(at(9, 20), background);
    EXPECT_EQ(at(60, 20), background);
}

TEST_F(Painting, TextFollowsTheAlignment)
{
    const QRect cell(0, 0, 200, 30);
    const QRect leftHalf(0, 0, 100, 30), rightHalf(100, 0, 100, 30);
    const QColor ink(0, 0, 255);
    // The word fits in one half, so with left alignment no ink reaches the right half, and the
    // other way round.
    for (const Qt::Alignment a : {Qt::AlignLeft, Qt::AlignRight}) {
        image.fill(background);
        {
            QPainter p(&image);
            // DrawCellText draws with the painter's current pen, which is set here to ink.
            p.setPen(ink);
            DrawCellText(p, cell, QStringLiteral("Раздел"), a);
        }
        EXPECT_EQ(has(leftHalf, ink), a == Qt::AlignLeft);
        EXPECT_EQ(has(rightHalf, ink), a == Qt::AlignRight);
    }
}

TEST_F(Painting, GridTitleSpansTheVisibleColumns)
{
    {
        QPainter p(&image);
        // 11 + (30 + 1) + (40 + 1) = 83: the title covers x 12..82.
        DrawGridTitle(p, {30, 40}, QRect(0, 5, 300, 20), QString(), Qt::AlignLeft, FlatTitleOption, {}, palette);
    }
    // The rectangle spans y 5..24, so row 25 is outside it. Pixels x 11 and x 83 are the first
    // ones beyond the title on either side.
    EXPECT_EQ(at(11, 10), background);
    EXPECT_EQ(at(12, 10), QColor(200, 200, 200));
    EXPECT_EQ(at(82, 10), QColor(200, 200, 200));
    EXPECT_EQ(at(83, 10), background);
    EXPECT_EQ(at(50, 5), QColor(200, 200, 200));
    EXPECT_EQ(at(50, 24), QColor(200, 200, 200));
    EXPECT_EQ(at(50, 25), background);
}

} // namespace
