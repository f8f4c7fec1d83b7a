// SPDX-License-Identifier: GPL-3.0-or-later
// The game's windows at a display scale of 2 (offscreen): they keep their sizes and places in the
// game's own pixels, clicks land on the components under them, pictures are scaled smoothly and
// text is drawn at the screen's own resolution. Qt takes the scale when the application is made,
// so these tests are a program of their own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "core/game.h"
#include "game_windows.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "ui/qt/font_config.h"
#include "ui/qt/painter.h"
#include "ui/qt/qt_backend.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScale = 2;

struct ScaledGame : qttest::GameOnWindows {
    void SetUp() override {
        program.start();
        backend.refresh();
        settle();
    }
    // What the window shows, in the screen's own pixels.
    QImage shown(const ui::Form& f) {
        return window(f).grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// The share of the 2 x 2 blocks (one game pixel each) within r whose screen pixels are not all
// alike: none where a picture was only enlarged, many where it was smoothed or text was drawn finely.
double finerThanGamePixels(const QImage& img, const QRect& r) {
    int blocks = 0, finer = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb a = img.pixel(x * kScale, y * kScale);
            ++blocks;
            if (img.pixel(x * kScale + 1, y * kScale) != a || img.pixel(x * kScale, y * kScale + 1) != a ||
                img.pixel(x * kScale + 1, y * kScale + 1) != a)
                ++finer;
        }
    return blocks ? double(finer) / blocks : 0;
}

TEST_F(ScaledGame, WindowsKeepTheirSizesAndPlaces) {
    ASSERT_EQ(window(program.form1()).devicePixelRatio(), kScale);
    for (const ui::Form* f : {static_cast<const ui::Form*>(&program.form1()),
                              static_cast<const ui::Form*>(program.windows.Form5)}) {
        SCOPED_TRACE(f->name);
        QWidget& w = window(*f);
        EXPECT_EQ(w.size(), QSize(f->clientWidth, f->clientHeight));
        EXPECT_EQ(w.pos(), QPoint(f->left, f->top));
        const QImage img = shown(*f);
        EXPECT_EQ(img.size(), QSize(f->clientWidth, f->clientHeight) * kScale);
    }
}

TEST_F(ScaledGame, PicturesAreSmoothedAndTextIsFine) {
    TForm5& menu = *program.windows.Form5;
    const QImage img = shown(menu);
    // The title picture fills the menu above its buttons, drawn where it belongs: its colours at
    // the centre agree with the picture's own.
    const ui::Component& title = menu.Image0->visible ? *menu.Image0 : *menu.Image1;
    const QImage* picture = backend.pictures().of(title);
    ASSERT_NE(picture, nullptr);
    for (const QPoint at : {QPoint(60, 60), QPoint(176, 156), QPoint(300, 250)}) {
        SCOPED_TRACE(at.x());
        const QColor want = picture->pixelColor(at);
        const QColor got = img.pixelColor(at * kScale);
        EXPECT_NEAR(got.red(), want.red(), 48);
        EXPECT_NEAR(got.green(), want.green(), 48);
        EXPECT_NEAR(got.blue(), want.blue(), 48);
    }
    EXPECT_GT(finerThanGamePixels(img, QRect(title.left, title.top, title.width, title.height)), 0.2);
    // The caption of NEW is drawn in the screen's pixels, not enlarged from the game's.
    const ui::Component& button = *menu.Button1;
    EXPECT_GT(finerThanGamePixels(img, QRect(button.absLeft() + 4, button.absTop() + 4, button.width - 8,
                                             button.height - 8)),
              0.02);
}

TEST_F(ScaledGame, ClicksLandOnTheComponentUnderThem) {
    TForm5& menu = *program.windows.Form5;
    TForm1& f1 = program.form1();
    // A click just beside NEW is no click on it.
    QTest::mouseClick(&window(menu), Qt::LeftButton, {},
                      QPoint(menu.Button1->absLeft() + menu.Button1->width + 4, centre(*menu.Button1).y()));
    settle();
    EXPECT_TRUE(menu.visible());
    QTest::mouseClick(&window(menu), Qt::LeftButton, {}, centre(*menu.Button1));
    settle();
    ASSERT_FALSE(menu.visible());
    EXPECT_FALSE(f1.minimized());
    // The stairs of the ground floor lead up.
    QTest::mouseClick(&window(f1), Qt::LeftButton, {}, centre(*f1.lestn));
    settle();
    EXPECT_FALSE(f1.corr->visible);
    EXPECT_TRUE(f1.mainscreen->visible);
}

TEST_F(ScaledGame, FramesAndLinesLieOnTheGamePixels) {
    // The menu's panel and buttons, drawn at scale 2, are the picture drawn at scale 1 with every
    // game pixel made a block of 2 x 2, away from the captions (which are drawn finer).
    TForm5& menu = *program.windows.Form5;
    const QImage fine = shown(menu);
    const QImage screen = ui::qt::renderScreen(program.app, backend.files());
    const QImage plain = screen.copy(menu.left, menu.top, menu.clientWidth, menu.clientHeight);
    const ui::Component& panel = *menu.Panel1;
    int differ = 0, compared = 0;
    for (int y = panel.top; y < panel.top + panel.height; ++y)
        for (int x = 0; x < menu.clientWidth; ++x) {
            bool inCaption = false;
            for (const ui::Component* c : {menu.Button1, menu.Button2, menu.Button3, menu.Button4, menu.Button5})
                inCaption |= QRect(c->absLeft() + 3, c->absTop() + 3, c->width - 6, c->height - 6).contains(x, y);
            if (inCaption) continue;
            ++compared;
            const QRgb want = plain.pixel(x, y);
            for (int dy = 0; dy < kScale; ++dy)
                for (int dx = 0; dx < kScale; ++dx)
                    if (fine.pixel(x * kScale + dx, y * kScale + dy) != want) {
                        ++differ;
                        dy = dx = kScale;
                    }
        }
    ASSERT_GT(compared, 1000);
    EXPECT_EQ(differ, 0) << "of " << compared;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(kScale));
    ui::qt::useGameFontConfiguration();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
