// SPDX-License-Identifier: GPL-3.0-or-later
// The game on real windows (offscreen): window properties, input reaching the game, the pointer
// slot, silent music, and the screen picture drawn by the windows' own painting code.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontInfo>
#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/game.h"
#include "game_windows.h"
#include "shell/main_menu.h"
#include "side/card_game.h"
#include "shell/program.h"
#include "ui/qt/font_config.h"
#include "ui/qt/painter.h"
#include "ui/qt/qt_backend.h"

namespace fs = std::filesystem;

namespace {

bool gameFonts = false;  // whether the game's font configuration is in use

using test::scratchDir;

void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Answers every box that opens (Yes, or OK) and keeps its text.
struct BoxAnswerer {
    std::vector<QString> texts;
    std::vector<QMessageBox::Icon> icons;
    QTimer timer;
    BoxAnswerer() {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->text());
                icons.push_back(box->icon());
                QAbstractButton* yes = box->button(QMessageBox::Yes);
                (yes ? yes : box->button(QMessageBox::Ok))->click();
            }
        });
        timer.start();
    }
};

struct QtGame : qttest::GameOnWindows {
    BoxAnswerer boxes;

    void SetUp() override {
        program.start();
        settle();
    }
    void newGame() {
        TForm5& menu = *program.windows.Form5;
        QTest::mouseClick(&window(menu), Qt::LeftButton, {}, centre(*menu.Button1));
        settle();
    }
};

TEST_F(QtGame, WindowsKeepTheirDesign) {
    QWidget& main = window(program.form1());
    EXPECT_EQ(main.windowTitle(), QString("DRUVEN 2002"));
    main.resize(800, 600);
    main.showMaximized();
    settle();
    EXPECT_EQ(main.size(), QSize(640, 526));

    const Qt::WindowFlags menuFlags = window(*program.windows.Form5).windowFlags();
    EXPECT_TRUE(menuFlags & Qt::FramelessWindowHint);
    EXPECT_TRUE(menuFlags & Qt::WindowStaysOnTopHint);
    const Qt::WindowFlags mainFlags = main.windowFlags();
    EXPECT_FALSE(mainFlags & Qt::FramelessWindowHint);
    EXPECT_FALSE(mainFlags & Qt::WindowStaysOnTopHint);
}

TEST_F(QtGame, MousePressesReachTheGame) {
    TForm5& menu = *program.windows.Form5;
    TForm1& f1 = program.form1();
    ASSERT_TRUE(window(menu).isVisible());
    // A button acts when it is let go over it, not when the press slides off.
    QWidget& w = window(menu);
    QTest::mousePress(&w, Qt::LeftButton, {}, centre(*menu.Button1));
    QMouseEvent moveAway(QEvent::MouseMove, QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                         Qt::LeftButton, {});
    QApplication::sendEvent(&w, &moveAway);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_TRUE(menu.visible());

    newGame();
    EXPECT_FALSE(menu.visible());
    EXPECT_FALSE(window(menu).isVisible());
    EXPECT_TRUE(f1.enabled());
    EXPECT_FALSE(f1.minimized());

    // A picture takes the press itself: the stairs lead to the upper corridor.
    QTest::mouseClick(&window(f1), Qt::LeftButton, {}, centre(*f1.lestn));
    settle();
    EXPECT_FALSE(f1.corr->visible);
    EXPECT_TRUE(f1.mainscreen->visible);

    // A verb button gives the program its verb pointer.
    QTest::mouseClick(&window(f1), Qt::LeftButton, {}, centre(*f1.SpeedButton1));
    settle();
    EXPECT_EQ(f1.state.cursorMode, 101);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
}

TEST_F(QtGame, WindowsRepaintWhenTheirModelChangesOnly) {
    newGame();
    TForm1& f1 = program.form1();
    int paints = 0;
    backend.onPainted = [&](const ui::Form& f) { paints += &f == &f1; };
    QTest::mouseClick(&window(f1), Qt::LeftButton, {}, centre(*f1.lestn));
    settle();
    EXPECT_GE(paints, 1);
    const int before = paints;
    backend.refresh();
    settle();
    EXPECT_EQ(paints, before);
    f1.say("Проверка");
    backend.refresh();
    settle();
    EXPECT_GT(paints, before);
    backend.onPainted = nullptr;
}

// Records the parts of a window that are painted.
struct PaintedParts : QObject {
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++paints;
        }
        return false;
    }
};

// The card game's countdown ticks every few milliseconds: each tick paints the countdown's number
// again and nothing else, and after many ticks and a new deal the window shows exactly what
// painting it whole draws.
TEST_F(QtGame, TheCountdownRepaintsOnlyWhatChanged) {
    newGame();
    TForm1& f1 = program.form1();
    TForm3& f3 = *program.windows.Form3;
    f1.state.otlichnikDealOpen = true;  // the rules were read before
    f1.state.cardTriesLeft = 3;
    f1.setEnabled(false);
    f3.show();
    f3.new1Click();
    program.app.timerFired(*f3.Timer1);
    program.app.press(*f3.Button1);
    backend.refresh();
    settle();
    ASSERT_TRUE(f3.Timer2->enabled());
    QWidget& w = window(f3);
    auto shownIsWhole = [&] {
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage whole = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        return shown.size() == whole.size() && shown == whole;
    };
    ASSERT_TRUE(shownIsWhole());

    PaintedParts parts;
    w.installEventFilter(&parts);
    f3.timeLeft = TForm3::kRedAt + 3;  // the number turns red on the way, and loses a digit
    for (int tick = 0; tick < 5; ++tick) {
        program.app.timerFired(*f3.Timer2);
        backend.refresh();
        settle();
    }
    EXPECT_GE(parts.paints, 5);
    const QRect bounds = parts.painted.boundingRect();
    EXPECT_TRUE(QRect(f3.Label2->absLeft() - 4, f3.Label2->absTop() - 4, 60, 24).contains(bounds)) << bounds.x() << ","
        << bounds.y() << " " << bounds.width() << "x" << bounds.height();
    EXPECT_TRUE(shownIsWhole()) << "after the ticks";

    // A wrong pick, then the stranger: a new deal in every frame.
    program.app.mouseDown(f3, centre(*f3.frame(f3.newCardPos == 1 ? 2 : 1)).x(), centre(*f3.frame(f3.newCardPos == 1 ? 2 : 1)).y(),
                          ui::MouseButton::Left);
    program.app.timerFired(*f3.Timer2);
    backend.refresh();
    settle();
    EXPECT_TRUE(shownIsWhole()) << "after a wrong pick";
    const std::array<int, 9> before = f3.shownCards;
    program.app.mouseDown(f3, centre(*f3.frame(f3.newCardPos)).x(), centre(*f3.frame(f3.newCardPos)).y(), ui::MouseButton::Left);
    program.app.timerFired(*f3.Timer2);
    backend.refresh();
    settle();
    EXPECT_NE(f3.shownCards, before);
    EXPECT_TRUE(shownIsWhole()) << "after a new deal";
    w.removeEventFilter(&parts);
}

TEST_F(QtGame, EscAsksAndYesEndsTheGame) {
    newGame();
    QWidget& w = window(program.form1());
    QTest::keyClick(&w, Qt::Key_Escape);
    settle();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], QString::fromUtf8("Выйти из игры?"));
    EXPECT_TRUE(program.app.ended());
    EXPECT_FALSE(w.isVisible());
    // The end of the game ends every event loop of the process, boxes included; the tests run on,
    // so one main loop is run to its end, which clears that for the tests that follow.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST_F(QtGame, HintAndHandPointerGiveWayToTheProgramPointer) {
    newGame();
    TForm1& f1 = program.form1();
    QWidget& w = window(f1);
    QTest::mouseMove(&w, centre(*f1.lestn));
    QMouseEvent move(QEvent::MouseMove, QPointF(centre(*f1.lestn)), w.mapToGlobal(QPointF(centre(*f1.lestn))),
                     Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(&w, &move);
    EXPECT_EQ(w.cursor().shape(), Qt::PointingHandCursor);
    QHelpEvent hover(QEvent::ToolTip, centre(*f1.lestn), w.mapToGlobal(centre(*f1.lestn)));
    QApplication::sendEvent(&w, &hover);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("Лестница"));

    backend.setProgramPointer(true);
    QApplication::sendEvent(&w, &move);
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    backend.setProgramPointer(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QtGame, ScreenPictureIsWhatTheWindowsDraw) {
    newGame();
    TForm1& f1 = program.form1();
    const QImage shown = window(f1).grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage screen = ui::qt::renderScreen(program.app, backend.files());
    const ui::qt::FrameMetrics m = ui::qt::frameOf(f1);
    const QImage client = screen.copy(f1.left + m.left, f1.top + m.top, f1.clientWidth, f1.clientHeight);
    ASSERT_EQ(shown.size(), client.size());
    EXPECT_TRUE(shown == client);
    // The inventory panel is maroon where no item lies.
    EXPECT_EQ(client.pixelColor(f1.Panel1->left + 200, f1.Panel1->top + 20), QColor(0x80, 0, 0));
}

// ---- The backend alone, over a game folder of its own ----

struct QtFolder : ::testing::Test {
    fs::path root = scratchDir();
    fs::path saveDir = scratchDir();
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::remove_all(saveDir, ec);
    }
};

// The General MIDI soundfonts installed here.
std::vector<fs::path> installedSoundFonts() {
    std::vector<fs::path> fonts;
    for (const fs::path& f : ui::qt::MusicPlayer::defaultSoundFonts())
        if (fs::is_regular_file(f)) fonts.push_back(f);
    return fonts;
}

// Two tracks changed again and again while the sound device plays: opened, played, rewound and
// stopped in a pattern, with a short pause after each start.
void changeTracks(ui::qt::MusicPlayer& music, const fs::path (&tracks)[2], int times, int pauseMs) {
    for (int i = 0; i < times; ++i) {
        ASSERT_TRUE(music.open(tracks[i % 2]));
        music.play();
        QTest::qSleep(pauseMs);
        if (i % 3 == 0) {
            music.rewind();
            music.play();
        }
        if (i % 5 == 0) music.stop();
    }
}

// The small soundfont loads fastest.
fs::path TimGM6mbFirst(const std::vector<fs::path>& fonts) {
    for (const fs::path& f : fonts)
        if (f.filename() == "TimGM6mb.sf2") return f;
    return fonts.front();
}

// A cursor file as the game's pointers are written: an icon whose header says cursor and carries
// the hot spot.
std::string cursorFile(int hotX, int hotY) {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int i = 0; i < 32; ++i) img.setPixelColor(i, i, Qt::black);
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "ico");
    if (!writer.write(img)) throw std::runtime_error("no icon writer");
    std::string bytes = buf.data().toStdString();
    bytes[2] = 2;
    bytes[10] = char(hotX);
    bytes[11] = 0;
    bytes[12] = char(hotY);
    bytes[13] = 0;
    return bytes;
}

// The game's own font configuration gives the faces this system's configuration gives: "Sans" in
// DejaVu Sans, "Monospace" in DejaVu Sans Mono, and a family that is not installed ("NEW" on the
// menu) in DejaVu Sans.
TEST(GameFonts, TheWindowsGetTheFacesTheSystemWouldGive) {
    ASSERT_TRUE(gameFonts);
    auto face = [](const char* family, bool bold, bool italic) {
        QFont font(QString::fromLatin1(family));
        font.setPixelSize(12);
        font.setBold(bold);
        font.setItalic(italic);
        font.setStyleHint(QFont::SansSerif);
        const QFontInfo info(font);
        return (info.family() + (info.bold() ? " bold" : "") + (info.italic() ? " italic" : "")).toStdString();
    };
    EXPECT_EQ(face("Sans", false, false), "DejaVu Sans");
    EXPECT_EQ(face("Sans", true, false), "DejaVu Sans bold");
    EXPECT_EQ(face("Monospace", false, false), "DejaVu Sans Mono");
    EXPECT_EQ(face("URW Chancery L", false, true), "DejaVu Sans italic");
}

TEST_F(QtFolder, PointerKeepsItsHotSpot) {
    writeFile(root / "pict" / "hand.cur", cursorFile(7, 21));
    writeFile(root / "pict" / "broken.cur", "not a cursor");
    ui::qt::QtBackend backend(root, saveDir, {});
    ASSERT_TRUE(backend.loadPointer("Pict\\HAND.cur"));
    backend.setProgramPointer(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->hotSpot(), QPoint(7, 21));
    EXPECT_EQ(QApplication::overrideCursor()->pixmap().size(), QSize(32, 32));

    // A pointer that does not load leaves the slot empty: the ordinary arrow everywhere.
    EXPECT_FALSE(backend.loadPointer("pict\\broken.cur"));
    EXPECT_FALSE(backend.loadPointer("pict\\missing.cur"));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    backend.setProgramPointer(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Pictures decoded ahead give what decoding on the spot gives: a damaged one fails to load all the
// same, and a file changed after it was decoded ahead is decoded again.
TEST_F(QtFolder, PicturesDecodedAheadAreTheFilesAsTheyAreWhenWanted) {
    auto jpeg = [](int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPG");
        return buf.data().toStdString();
    };
    writeFile(root / "pict" / "pictc.jpg", jpeg(40, 30));
    writeFile(root / "pict" / "changed.jpg", jpeg(40, 30));
    writeFile(root / "pict" / "broken.jpg", jpeg(40, 30).substr(0, 20) + "not a picture");
    // A bitmap is decoded ahead as well.
    QBuffer bmp;
    bmp.open(QIODevice::WriteOnly);
    QImage(12, 7, QImage::Format_RGB32).save(&bmp, "BMP");
    writeFile(root / "pict" / "eye.bmp", bmp.data().toStdString());
    ui::qt::QtBackend backend(root, saveDir, {});
    backend.pictures().useAhead(std::make_unique<ui::qt::PicturesAhead>(
        backend.files(), std::vector<std::string>{"pict\\pictc.jpg", "PICT\\changed.jpg", "pict\\broken.jpg", "pict\\eye.bmp"},
        std::vector<std::string>{"Form1", "no such design"}, 2));
    QTest::qWait(200);
    writeFile(root / "pict" / "changed.jpg", jpeg(20, 10));
    fs::last_write_time(root / "pict" / "changed.jpg", fs::last_write_time(root / "pict" / "pictc.jpg") + std::chrono::seconds(5));

    auto loaded = [&](const std::string& file) {
        const auto info = backend.loadPicture(file);
        return info ? QSize(info->width, info->height) : QSize();
    };
    EXPECT_EQ(loaded("Pict\\PICTC.jpg"), QSize(40, 30));
    EXPECT_EQ(loaded("pict\\changed.jpg"), QSize(20, 10));
    EXPECT_EQ(loaded("pict\\broken.jpg"), QSize());
    EXPECT_EQ(loaded("pict\\eye.bmp"), QSize(12, 7));
    EXPECT_EQ(backend.pictures().design("no such design"), nullptr);
    ui::qt::PictureCache onTheSpot(backend.files());
    const QImage* icon = backend.pictures().design("Form1");
    ASSERT_EQ(icon == nullptr, onTheSpot.design("Form1") == nullptr);
    if (icon) {
        EXPECT_TRUE(*icon == *onTheSpot.design("Form1"));
    }
}

TEST_F(QtFolder, PopupMenuChoiceReachesTheGameAfterItsHandler) {
    ui::qt::QtBackend backend(root, saveDir, {});
    ui::App app(backend);
    ui::Form form(app, "Form1", 200, 100);
    app.addForm(form);
    ui::Menu& menu = form.addMenu("PopupMenu2");
    std::vector<std::string> ran;
    menu.items = {{"N5", "Использовать", [&] { ran.push_back("N5"); }}, {"N6", "Посмотреть", [&] { ran.push_back("N6"); }}};
    app.start();
    app.deliver([&] {
        menu.popup(20, 30);
        ran.push_back("handler");
    });
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->actions().size(), 2);
    EXPECT_EQ(popup->actions()[1]->text(), QString::fromUtf8("Посмотреть"));
    popup->actions()[1]->trigger();
    EXPECT_EQ(ran, (std::vector<std::string>{"handler", "N6"}));
    popup->close();
}

TEST_F(QtFolder, BoxesAskAndReport) {
    ui::qt::QtBackend backend(root, saveDir, {});
    BoxAnswerer boxes;
    backend.errorReport("pict\\pict9.jpg");
    EXPECT_TRUE(backend.confirm("Выйти из игры?"));
    backend.message("Хватит");
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(boxes.texts[0].toStdString(), ui::fileErrorText("pict\\pict9.jpg"));
    EXPECT_EQ(boxes.icons[0], QMessageBox::Warning);
    EXPECT_EQ(boxes.texts[2], QString::fromUtf8("Хватит"));
}

TEST_F(QtFolder, WithoutSoundTheMusicIsSilentAndSaysSoOnce) {
    const std::string midi = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + std::string("MTrk\0\0\0\4\0\xFF\x2F\0", 12);
    writeFile(root / "music" / "mus1.mid", midi);
    writeFile(root / "music" / "bad.mid", "RIFF and not a MIDI file");
    ui::qt::QtBackend backend(root, saveDir, {});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(backend.midiOpen("music\\mus1.mid"));
    backend.midiRewind();
    backend.midiPlay();
    EXPECT_TRUE(backend.music().playing());
    backend.midiStop();
    backend.midiClose();
    EXPECT_TRUE(backend.midiOpen("Music\\MUS1.MID"));
    EXPECT_FALSE(backend.midiOpen("music\\bad.mid"));
    EXPECT_FALSE(backend.midiOpen("music\\missing.mid"));
    EXPECT_FALSE(backend.midiOpen("..\\mus1.mid"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(backend.music().silent());
    EXPECT_NE(said.find("without music"), std::string::npos) << said;
    EXPECT_EQ(said.find("without music"), said.rfind("without music")) << said;
}

// With a soundfont at hand, FluidSynth really plays: here into a file in place of a sound card.
TEST_F(QtFolder, MusicPlaysStopsAndRewindsThroughFluidSynth) {
    const std::vector<fs::path> fonts = installedSoundFonts();
    if (fonts.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    // One short note, then the end of the track.
    const std::string midi = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) +
                             std::string("MTrk\0\0\0\x0c\0\x90\x3c\x40\x10\x80\x3c\x40\0\xFF\x2F\0", 20);
    writeFile(root / "music" / "note.mid", midi);
    ui::qt::MusicPlayer music({TimGM6mbFirst(fonts)}, {"file"}, (root / "out.raw").string());
    ASSERT_TRUE(music.open(root / "music" / "note.mid"));
    ASSERT_FALSE(music.silent());
    EXPECT_FALSE(music.sounding());
    music.play();
    EXPECT_TRUE(music.sounding());
    music.stop();
    EXPECT_FALSE(music.sounding());
    music.play();
    EXPECT_TRUE(music.sounding());
    // FluidSynth lets the last notes fade for two seconds before the file counts as played (given
    // time to spare on a busy machine).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !music.sounding(); }, 20000));
    music.play();  // a file played to its end starts again
    EXPECT_TRUE(music.sounding());
    music.rewind();
    EXPECT_FALSE(music.sounding());
    music.play();
    EXPECT_TRUE(music.sounding());
    music.close();
    EXPECT_FALSE(music.sounding());
    EXPECT_FALSE(music.open(root / "music" / "missing.mid"));
}

// Nothing runs for the music while no track sounds: opening a track starts nothing, and once the
// track has stopped, ended or been closed, the synthesizer, its soundfont and the sound output go
// at the second tidy-up in a row that finds it quiet; playing again brings them back.
TEST_F(QtFolder, TheSynthesizerRunsOnlyWhileATrackSounds) {
    const std::vector<fs::path> fonts = installedSoundFonts();
    if (fonts.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    const std::string midi = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) +
                             std::string("MTrk\0\0\0\x0c\0\x90\x3c\x40\x10\x80\x3c\x40\0\xFF\x2F\0", 20);
    writeFile(root / "music" / "note.mid", midi);
    ui::qt::MusicPlayer music({TimGM6mbFirst(fonts)}, {"file"}, (root / "out.raw").string());
    const fs::path track = fs::path(DRUVEN_RUNTIME_DIR) / "music" / "mus2.mid";

    struct Ending {
        const char* name;
        std::function<void()> end;
    };
    const Ending endings[] = {
        {"stopped", [&] { music.stop(); }},
        {"closed", [&] { music.close(); }},
        {"rewound", [&] { music.rewind(); }},
        {"played to its end", [&] {
             ASSERT_TRUE(music.open(root / "music" / "note.mid"));
             music.play();
             ASSERT_TRUE(QTest::qWaitFor([&] { return !music.sounding(); }, 20000));
         }},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(music.open(track));
        EXPECT_FALSE(music.running());
        music.play();
        ASSERT_TRUE(music.running());
        EXPECT_TRUE(music.sounding());
        music.tidy();
        music.tidy();
        EXPECT_TRUE(music.running()) << "let go while the track sounds";
        e.end();
        music.tidy();
        EXPECT_TRUE(music.running()) << "let go at the first quiet moment (a loop's restart is one)";
        music.tidy();
        EXPECT_FALSE(music.running());
        EXPECT_FALSE(music.sounding());
    }
    // A track played again after that starts from its beginning, with a new synthesizer.
    ASSERT_TRUE(music.open(track));
    music.play();
    music.stop();
    music.tidy();
    music.tidy();
    ASSERT_FALSE(music.running());
    music.play();
    EXPECT_TRUE(music.running());
    EXPECT_TRUE(music.sounding());
    EXPECT_FALSE(music.silent());
}

// The game's backend lets the synthesizer go by itself a moment after the music stops, and starts
// it again with the next track. ALSA's null device stands in for a sound card.
TEST_F(QtFolder, TheBackendLetsTheSynthesizerGoWhenTheMusicStops) {
    const std::vector<fs::path> fonts = installedSoundFonts();
    if (fonts.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    writeFile(root / "alsa-null.conf", "pcm.!default { type null }\n");
    writeFile(root / "music" / "mus2.mid", *ui::readWholeFile(fs::path(DRUVEN_RUNTIME_DIR) / "music" / "mus2.mid"));
    const QByteArray alsaBefore = qgetenv("ALSA_CONFIG_PATH");
    qputenv("ALSA_CONFIG_PATH", QByteArray::fromStdString((root / "alsa-null.conf").string()));
    {
        ui::qt::QtBackend backend(root, saveDir, {TimGM6mbFirst(fonts)});
        ASSERT_TRUE(backend.midiOpen("music\\mus2.mid"));
        EXPECT_FALSE(backend.music().running());
        backend.midiPlay();
        if (backend.music().silent()) {
            qputenv("ALSA_CONFIG_PATH", alsaBefore);
            GTEST_SKIP() << "no sound output here";
        }
        EXPECT_TRUE(backend.music().running());
        backend.midiStop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !backend.music().running(); }, 5000));
        backend.midiRewind();
        backend.midiPlay();
        EXPECT_TRUE(backend.music().sounding());
    }
    if (alsaBefore.isNull())
        qunsetenv("ALSA_CONFIG_PATH");
    else
        qputenv("ALSA_CONFIG_PATH", alsaBefore);
}

// Through a sound server (a private PulseAudio with a null sink, where the program is installed):
// the player's own stream is taken up by the server (a track plays through to its end only as the
// server takes its sound), tracks change again and again while it plays, and the stream goes with
// the synthesizer once the music has stopped.
TEST_F(QtFolder, MusicPlaysThroughASoundServer) {
    const std::vector<fs::path> fonts = installedSoundFonts();
    if (fonts.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    const QString server = QStandardPaths::findExecutable("pulseaudio");
    if (server.isEmpty()) GTEST_SKIP() << "no PulseAudio here (pulseaudio)";
    const fs::path socket = root / "native";
    QProcess daemon;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(root.string()));
    env.insert("HOME", QString::fromStdString(root.string()));
    daemon.setProcessEnvironment(env);
    daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon.start(server, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                          QString::fromStdString("--load=module-native-protocol-unix auth-anonymous=1 socket=" +
                                                 socket.string()),
                          "--load=module-null-sink sink_name=test", "--log-target=stderr", "--log-level=error"});
    ASSERT_TRUE(daemon.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(socket); }, 10000)) << "the sound server did not start";
    struct ServerChosen {  // the game's sound server for the length of the test
        QByteArray before = qgetenv("PULSE_SERVER");
        explicit ServerChosen(const std::string& address) { qputenv("PULSE_SERVER", QByteArray::fromStdString(address)); }
        ~ServerChosen() {
            if (before.isNull())
                qunsetenv("PULSE_SERVER");
            else
                qputenv("PULSE_SERVER", before);
        }
    } chosen("unix:" + socket.string());

    const std::string note = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) +
                             std::string("MTrk\0\0\0\x0c\0\x90\x3c\x40\x10\x80\x3c\x40\0\xFF\x2F\0", 20);
    writeFile(root / "music" / "note.mid", note);
    const fs::path tracks[] = {fs::path(DRUVEN_RUNTIME_DIR) / "music" / "mus1.mid",
                               fs::path(DRUVEN_RUNTIME_DIR) / "music" / "mus3.mid"};
    {
        ui::qt::MusicPlayer music({TimGM6mbFirst(fonts)}, {"pulseaudio"});
        ASSERT_TRUE(music.open(root / "music" / "note.mid"));
        music.play();
        ASSERT_FALSE(music.silent());
        EXPECT_TRUE(music.sounding());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !music.sounding(); }, 20000)) << "the server took no sound";
        changeTracks(music, tracks, 100, 2);
        if (HasFatalFailure()) return;
        music.play();
        EXPECT_TRUE(music.sounding());
        music.stop();
        music.tidy();
        music.tidy();
        EXPECT_FALSE(music.running());
        EXPECT_FALSE(music.silent());
    }
    daemon.terminate();
    daemon.waitForFinished(5000);
}

// Each track, rendered as the game plays it (its synthesizer settings and its level stage) with
// every General MIDI soundfont installed here, is as loud as ordinary game music and never clips.
TEST(MusicLevel, EachTrackPlaysAtAnOrdinaryLevelWithoutClipping) {
    std::vector<fs::path> fonts;
    for (const fs::path& f : ui::qt::MusicPlayer::defaultSoundFonts()) {
        std::error_code ec;
        if (!fs::is_regular_file(f, ec)) continue;
        const fs::path real = fs::canonical(f, ec);
        if (std::find(fonts.begin(), fonts.end(), real) == fonts.end()) fonts.push_back(real);
    }
    if (fonts.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    for (const fs::path& font : fonts)
        for (const char* track : {"mus1.mid", "mus2.mid", "mus3.mid"}) {
            SCOPED_TRACE(font.string() + " " + track);
            const auto samples =
                ui::qt::MusicPlayer::renderOffline(fs::path(DRUVEN_RUNTIME_DIR) / "music" / track, font);
            ASSERT_TRUE(samples.has_value());
            ASSERT_GT(samples->size(), size_t(2 * 30 * ui::qt::MusicPlayer::kSampleRate));
            double peak = 0, power = 0;
            for (float v : *samples) {
                peak = std::max(peak, double(std::fabs(v)));
                power += double(v) * v;
            }
            const double peakDb = 20 * std::log10(peak);
            const double rmsDb = 10 * std::log10(power / double(samples->size()));
            std::printf("  %s %s: peak %.1f dBFS, RMS %.1f dBFS\n", font.filename().c_str(), track, peakDb, rmsDb);
            EXPECT_LE(peakDb, -1.0);
            EXPECT_GE(peakDb, -6.0);
            EXPECT_GE(rmsDb, -21.0);
            EXPECT_LE(rmsDb, -15.0);
        }
}

// The synthesizer holds only the instruments of the tracks, and the tracks sound exactly as with
// the whole soundfont, sample for sample, with every General MIDI soundfont installed here.
TEST(MusicLevel, EachTrackSoundsTheSameWithOnlyItsInstruments) {
    std::vector<fs::path> fonts;
    for (const fs::path& f : installedSoundFonts()) {
        const fs::path real = fs::canonical(f);
        if (std::find(fonts.begin(), fonts.end(), real) == fonts.end()) fonts.push_back(real);
    }
    if (fonts.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    using Instruments = ui::qt::MusicPlayer::Instruments;
    for (const fs::path& font : fonts)
        for (const char* track : {"mus1.mid", "mus2.mid", "mus3.mid"}) {
            SCOPED_TRACE(font.string() + " " + track);
            const fs::path midi = fs::path(DRUVEN_RUNTIME_DIR) / "music" / track;
            const auto some = ui::qt::MusicPlayer::renderOffline(midi, font, Instruments::OfTheTrack);
            const auto all = ui::qt::MusicPlayer::renderOffline(midi, font, Instruments::All);
            ASSERT_TRUE(some && all);
            ASSERT_GT(all->size(), size_t(2 * 30 * ui::qt::MusicPlayer::kSampleRate));
            ASSERT_EQ(some->size(), all->size());
            EXPECT_TRUE(*some == *all) << "the sound differs";
        }
}

// The synthesizer is started with the instruments of the track and of the MIDI files beside it,
// so that changing between the game's tracks reads no soundfont again; a track with an instrument
// it was not started with gets a new synthesizer.
TEST_F(QtFolder, TheSynthesizerHoldsTheInstrumentsOfTheTracksBesideEachOther) {
    const std::vector<fs::path> fonts = installedSoundFonts();
    if (fonts.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    // A program change on the first channel, one short note, the end.
    auto track = [](int program) {
        return std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + std::string("MTrk\0\0\0\x0f", 8) +
               std::string{'\0', '\xC0', char(program)} +
               std::string("\0\x90\x3c\x40\x10\x80\x3c\x40\0\xFF\x2F\0", 12);
    };
    writeFile(root / "music" / "a.mid", track(5));
    writeFile(root / "music" / "b.MID", track(9));
    writeFile(root / "music" / "notes.txt", track(11));
    writeFile(root / "elsewhere" / "c.mid", track(7));
    EXPECT_EQ(ui::qt::MusicPlayer::tracksPrograms(root / "music" / "a.mid", track(5)), (std::set<int>{0, 5, 9}));

    ui::qt::MusicPlayer music({TimGM6mbFirst(fonts)}, {"file"}, (root / "out.raw").string());
    ASSERT_TRUE(music.open(root / "music" / "a.mid"));
    music.play();
    ASSERT_TRUE(music.running());
    EXPECT_TRUE(music.sounding());
    ASSERT_TRUE(music.open(root / "music" / "b.MID"));
    EXPECT_TRUE(music.running()) << "let go though it holds that track's instruments";
    music.play();
    EXPECT_TRUE(music.sounding());
    ASSERT_TRUE(music.open(root / "elsewhere" / "c.mid"));
    EXPECT_FALSE(music.running()) << "kept though it lacks that track's instrument";
    music.play();
    EXPECT_TRUE(music.running());
    EXPECT_TRUE(music.sounding());
    EXPECT_FALSE(music.silent());
}

// The sound device's thread goes on playing while the game changes tracks (every scene change with
// music, every loop of a track): changing them again and again never takes a player apart under
// it. ALSA's null device stands in for a sound card.
TEST_F(QtFolder, TracksChangeWhileTheSoundDevicePlays) {
    const std::vector<fs::path> fonts = installedSoundFonts();
    if (fonts.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    const fs::path tracks[] = {fs::path(DRUVEN_RUNTIME_DIR) / "music" / "mus1.mid",
                               fs::path(DRUVEN_RUNTIME_DIR) / "music" / "mus2.mid"};
    writeFile(root / "alsa-null.conf", "pcm.!default { type null }\n");
    const QByteArray alsaBefore = qgetenv("ALSA_CONFIG_PATH");
    qputenv("ALSA_CONFIG_PATH", QByteArray::fromStdString((root / "alsa-null.conf").string()));
    {
        ui::qt::MusicPlayer music({TimGM6mbFirst(fonts)}, {"alsa"});
        ASSERT_TRUE(music.open(tracks[0]));
        if (music.silent()) {
            qputenv("ALSA_CONFIG_PATH", alsaBefore);
            GTEST_SKIP() << "FluidSynth has no ALSA driver here";
        }
        changeTracks(music, tracks, 300, 1);
        if (HasFatalFailure()) return;
        music.play();
        EXPECT_TRUE(music.sounding());
    }
    if (alsaBefore.isNull())
        qunsetenv("ALSA_CONFIG_PATH");
    else
        qputenv("ALSA_CONFIG_PATH", alsaBefore);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The windows are drawn in the game's fonts, as the game sets them up.
    gameFonts = ui::qt::useGameFontConfiguration();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
