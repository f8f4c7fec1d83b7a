// SPDX-License-Identifier: GPL-3.0-or-later
// The game's windows as a player reads them (offscreen): the status line keeps to the picture, the
// smaller windows stand over the main window wherever it has been moved, the go-home labels read
// over red, the boxes speak Russian and can only be answered, and the card and options windows
// show only what belongs there.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "conversations/conversation_window.h"
#include "core/game.h"
#include "game_windows.h"
#include "shell/closing.h"
#include "shell/help_texts.h"
#include "shell/main_menu.h"
#include "side/card_game.h"
#include "side/hidden_options.h"
#include "ui/catalogue.h"
#include "ui/fit.h"
#include "ui/language.h"
#include "ui/qt/painter.h"

namespace fs = std::filesystem;

namespace {

// Runs look(box) on every box that opens, then answers it (Yes, or OK).
struct BoxWatcher {
    std::function<void(QMessageBox&)> look;
    int seen = 0;
    QTimer timer;
    explicit BoxWatcher(std::function<void(QMessageBox&)> f) : look(std::move(f)) {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            ++seen;
            look(*box);
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            (yes ? yes : box->button(QMessageBox::Ok))->click();
        });
        timer.start();
    }
};

struct Windows : qttest::GameOnWindows {
    void SetUp() override {
        program.start();
        settle();
        TForm5& menu = *program.windows.Form5;
        QTest::mouseClick(&window(menu), Qt::LeftButton, {}, centre(*menu.Button1));
        settle();
    }
    // Runs an event as the game runs its handlers.
    void run(const std::function<void()>& handler) {
        program.app.deliver(handler);
        backend.refresh();
        settle();
    }
    // The card game opened as the top student's challenge opens it, its rules box shown.
    void startCardChallenge() {
        run([&] {
            TForm1& f1 = program.form1();
            f1.state.otlichnikDealOpen = false;
            f1.setEnabled(false);
            program.windows.Form3->show();
            program.windows.Form3->new1Click();
        });
    }
    // Where the window system shows a window: its outer rectangle on the screen.
    QRect placed(const ui::Form& f) { return window(f).frameGeometry(); }
};

// ---- The status line ----

// Every text the main window can say is written in its sources: the string literals of the game
// core, the verbs, the items and persons, and the conversations' starters, outcomes and clocks
// (adjacent literals joined, as the compiler joins them). Left out are the conversation window's
// own lines and the texts of boxes, which are drawn elsewhere.
std::vector<std::string> statusTexts() {
    const fs::path src = fs::path(DRUVEN_SOURCE_DIR) / "src";
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)"(\s*"((?:[^"\\]|\\.)*)")*)re"));
    static const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    std::vector<std::string> texts;
    for (const char* dir : {"core", "actions", "items", "conversations"}) {
        for (const auto& entry : fs::recursive_directory_iterator(src / dir)) {
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
            if (entry.path().filename() == "conversation_window.cpp") continue;
            std::ifstream in(entry.path());
            std::stringstream all;
            all << in.rdbuf();
            const QStringList lines = QString::fromStdString(all.str()).split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                if (line.contains(QLatin1String("message(")) || line.contains(QLatin1String("confirm("))) continue;
                auto it = literal.globalMatch(line);
                while (it.hasNext()) {
                    QString text;
                    auto parts = piece.globalMatch(it.next().captured(0));
                    while (parts.hasNext()) text += parts.next().captured(1);
                    text.replace(QLatin1String("\\\""), QLatin1String("\"")).replace(QLatin1String("\\\\"), QLatin1String("\\"));
                    if (text.contains(cyrillic)) texts.push_back(text.toStdString());
                }
            }
        }
    }
    return texts;
}

// Each text in the status line's three labels: inside the picture, on its own line, in a face no
// narrower than the fitting rule allows.
void expectStatusLinesFit(TForm1& f1, const std::vector<std::string>& texts) {
    for (ui::Component* label : {f1.Label1, f1.Label2, f1.Label3}) {
        const int ownHeight = ui::qt::labelTextSize(*label).height();
        for (const std::string& text : texts) {
            label->setCaption(text);
            const QSize size = ui::qt::labelTextSize(*label);
            EXPECT_LE(label->left + size.width(), 640) << label->name << " \"" << text << "\"";
            // Drawn on its own line, no higher than the line the status line gives it.
            EXPECT_LE(size.height(), ownHeight) << label->name << " \"" << text << "\"";
            EXPECT_GE(ui::qt::textFont(*label).pixelSize(), ui::smallestFittingSize(label->font.pixelSize)) << text;
        }
        label->setCaption("");
    }
}

// The English catalogue as the build compiles it into the runtime tree.
const ui::Catalogue& englishCatalogue() {
    static const ui::Catalogue catalogue = [] {
        const fs::path file = fs::path(DRUVEN_RUNTIME_DIR) / "locale" / "en" / "LC_MESSAGES" / "druven2002.mo";
        std::ifstream in(file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        auto read = ui::Catalogue::read(all.str());
        if (!read) ADD_FAILURE() << "the catalogue " << file << " cannot be read";
        return read ? std::move(*read) : ui::Catalogue();
    }();
    return catalogue;
}

bool hasRussianLetters(const std::string& text) { return QString::fromStdString(text).contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]"))); }

TEST_F(Windows, EveryStatusTextKeepsToThePicture) {
    const std::vector<std::string> texts = statusTexts();
    // The scan finds the game's longest lines (they once ran off the picture).
    for (const char* known : {"Я не пользуюсь шпаргалками.Принципиально.", "вспомогательных средств.Доказано Евклидом!",
                              "Кстати, чемоданчик свой оставьте вот здесь", "Сдача экзамена не подразумевает наличия всевозможных"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), known), texts.end()) << known;
    expectStatusLinesFit(program.form1(), texts);
}

// The English of every one of those texts, as the catalogue has it, keeps to the picture alike. A
// text made of parts ("Лежит %s") is measured with the English of the part it is shown with.
TEST_F(Windows, EveryStatusTextKeepsToThePictureInEnglish) {
    const ui::Catalogue& catalogue = englishCatalogue();
    std::vector<std::string> english;
    int untranslated = 0;
    for (const std::string& text : statusTexts()) {
        const char* found = catalogue.find(text);
        if (!found) {
            ADD_FAILURE() << "no English for \"" << text << "\"";
            ++untranslated;
            continue;
        }
        std::string shown = found;
        if (text == "Лежит %s") {
            const char* chalk = catalogue.find("Мел");
            shown = ui::fill(shown, {chalk ? chalk : "Мел"});
        }
        EXPECT_FALSE(hasRussianLetters(shown)) << "\"" << text << "\" -> \"" << shown << "\"";
        english.push_back(shown);
    }
    EXPECT_EQ(untranslated, 0);
    expectStatusLinesFit(program.form1(), english);
}

// The longest line on the screen: all of it inside the picture, none of it below its own line.
TEST_F(Windows, ALongStatusLineIsDrawnNarrowerNotCutOrWrapped) {
    TForm1& f1 = program.form1();
    const std::string longest = "Сдача экзамена не подразумевает наличия всевозможных";
    run([&] { f1.say(longest); });
    const ui::qt::PaintState none;
    QImage shown(f1.clientWidth, f1.clientHeight, QImage::Format_RGB32);
    {
        QPainter p(&shown);
        ui::qt::paintForm(p, f1, backend.pictures(), none);
    }
    int right = -1, bottom = -1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const QColor c = shown.pixelColor(x, y);
            if (c.red() < 40 && c.green() > 215 && c.blue() > 215) {
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    EXPECT_GT(right, 560);  // the whole line is there, reaching well to the right
    EXPECT_LT(right, 636);  // and ends inside the picture
    EXPECT_TRUE(ui::qt::textFont(*f1.Label1).stretch() == QFont::Condensed);
    f1.Label1->setCaption("");
    EXPECT_LT(bottom, f1.Label1->top + ui::qt::labelTextSize(*f1.Label1).height());
}

// ---- Windows that stand over the main window ----

TEST_F(Windows, SmallerWindowsStandOverTheMainWindowWhereverItWasMoved) {
    TForm1& f1 = program.form1();
    QWidget& main = window(f1);
    auto centredOnMain = [&](const ui::Form& f) {
        const QPoint d = placed(f).center() - main.frameGeometry().center();
        return std::abs(d.x()) <= 1 && std::abs(d.y()) <= 1;
    };

    main.move(40, 30);
    settle();
    ASSERT_EQ(main.pos(), QPoint(40, 30));
    TForm2& talk = *program.windows.Form2;
    run([&] {
        f1.state.scriptName = "data4";
        f1.state.portraitName = "pict1";
        talk.show();
    });
    ASSERT_TRUE(talk.visible());
    EXPECT_TRUE(centredOnMain(talk)) << placed(talk).x() << "," << placed(talk).y();
    // Moved while the conversation is open: the conversation goes with it.
    main.move(300, 200);
    settle();
    EXPECT_TRUE(centredOnMain(talk)) << placed(talk).x() << "," << placed(talk).y();
    run([&] { talk.hide(); });

    // The card game, and the box with its rules over it.
    main.move(120, 60);
    settle();
    TForm3& cards = *program.windows.Form3;
    QPoint boxCentre;
    {
        BoxWatcher rules([&](QMessageBox& box) { boxCentre = box.frameGeometry().center(); });
        startCardChallenge();
        ASSERT_EQ(rules.seen, 1);
    }
    EXPECT_TRUE(centredOnMain(cards)) << placed(cards).x() << "," << placed(cards).y();
    const QPoint d = boxCentre - placed(cards).center();
    EXPECT_LE(std::abs(d.x()), 2);
    EXPECT_LE(std::abs(d.y()), 2);
    run([&] {
        cards.Timer1->stop();
        cards.hide();
        f1.setEnabled(true);
    });

    // The menu window, when it comes back over the main window.
    main.move(10, 100);
    settle();
    TForm5& menu = *program.windows.Form5;
    run([&] { menu.show(); });
    EXPECT_TRUE(centredOnMain(menu)) << placed(menu).x() << "," << placed(menu).y();
}

// ---- Legibility ----

// The go-home labels over a red ground (the fire-hose cabinet, the girl's jacket): red letters
// with a dark edge.
TEST_F(Windows, GoHomeLabelsReadOverRed) {
    TForm1& f1 = program.form1();
    run([&] {
        for (const auto& c : f1.components())
            if (c->kind == ui::Kind::Image) c->hide();
        f1.color = ui::colors::red;
        f1.gohome->show();
        f1.gohome2->show();
    });
    QImage shown(f1.clientWidth, f1.clientHeight, QImage::Format_RGB32);
    {
        QPainter p(&shown);
        ui::qt::paintForm(p, f1, backend.pictures());
    }
    for (const ui::Component* label : {f1.gohome, f1.gohome2}) {
        int dark = 0, red = 0;
        for (int y = label->top; y < label->top + label->height; ++y)
            for (int x = label->left; x < label->left + label->width; ++x) {
                const QColor c = shown.pixelColor(x, y);
                if (c.red() + c.green() + c.blue() < 120) ++dark;
                if (c.red() > 235 && c.green() < 20 && c.blue() < 20) ++red;
            }
        EXPECT_GT(dark, 300) << label->name;  // the edge around every letter
        EXPECT_GT(red, 1000) << label->name;  // the letters themselves and the ground
    }
}

TEST_F(Windows, BoxesSpeakRussianInTheGamesFaceAndCanOnlyBeAnswered) {
    const QString gameFace = QFontInfo([] {
                                 QFont f(QStringLiteral("Sans"));
                                 f.setPixelSize(13);
                                 return f;
                             }())
                                 .family();
    auto check = [&](QMessageBox& box) {
        SCOPED_TRACE(box.text().toStdString());
        EXPECT_EQ(QFontInfo(box.font()).family(), gameFace);
        EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
        // No frame from the window system, so no button on it: the box has its own title bar,
        // with the whole title on it.
        EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
        auto* title = box.findChild<QLabel*>(QStringLiteral("title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("DRUVEN2002"));
        EXPECT_EQ(title->y(), 1);
        EXPECT_GE(title->width(), QFontMetrics(title->font()).horizontalAdvance(title->text()) + 2 * title->indent());
        EXPECT_GE(box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->y(), title->y() + title->height());
        // Esc gives the box's own answer: No where it asks, OK where it tells.
        QAbstractButton* answer = box.button(QMessageBox::No) ? box.button(QMessageBox::No) : box.button(QMessageBox::Ok);
        EXPECT_EQ(box.escapeButton(), answer);
        for (QAbstractButton* b : box.buttons()) {
            EXPECT_EQ(QFontInfo(b->font()).family(), gameFace);
            EXPECT_TRUE(b->icon().isNull()) << b->text().toStdString();
        }
    };
    QStringList yes, no, ok;
    BoxWatcher boxes([&](QMessageBox& box) {
        check(box);
        if (auto* b = box.button(QMessageBox::Yes)) yes << b->text();
        if (auto* b = box.button(QMessageBox::No)) no << b->text();
        if (auto* b = box.button(QMessageBox::Ok)) ok << b->text();
    });
    EXPECT_TRUE(backend.confirm("Выйти из игры?"));
    backend.message("Хватит");
    ASSERT_EQ(boxes.seen, 2);
    EXPECT_EQ(yes, QStringList{QString::fromUtf8("Да")});
    EXPECT_EQ(no, QStringList{QString::fromUtf8("Нет")});
    EXPECT_EQ(ok, QStringList{QStringLiteral("OK")});
}

// While the rules of the card game are read, its table is bare: no countdown, no tries left.
TEST_F(Windows, CardTableIsBareWhileItsRulesAreRead) {
    TForm3& cards = *program.windows.Form3;
    QImage table;
    {
        BoxWatcher rules([&](QMessageBox&) { table = window(cards).grab().toImage().convertToFormat(QImage::Format_RGB32); });
        startCardChallenge();
        ASSERT_EQ(rules.seen, 1);
    }
    ASSERT_FALSE(table.isNull());
    // The middle cell of the table below its button, where the countdown and the tries stand
    // during the game.
    const int below = cards.Button1->top + cards.Button1->height;
    const QRect middle(cards.Panel1->left + cards.Image5->left, cards.Panel1->top + below, cards.Image5->width,
                       cards.Image5->top + cards.Image5->height - below);
    int dark = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const QColor c = table.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < 200) ++dark;
        }
    EXPECT_EQ(dark, 0);
    run([&] {
        cards.Timer1->stop();
        cards.hide();
    });
}

// The six choices of the hidden options are one set, drawn in one face, each caption whole.
TEST_F(Windows, HiddenOptionsChoicesShareOneFace) {
    TForm4& options = *program.windows.Form4;
    const std::vector<const ui::Component*> choices{options.R1, options.r2, options.r3, options.r4, options.r5, options.re};
    const QFont face = ui::qt::textFont(*choices.front());
    for (const ui::Component* c : choices) {
        const QFont f = ui::qt::textFont(*c);
        EXPECT_EQ(f.pixelSize(), face.pixelSize()) << c->name;
        EXPECT_EQ(f.stretch(), face.stretch()) << c->name;
        EXPECT_LE(QFontMetrics(f).horizontalAdvance(QString::fromStdString(c->caption())), c->width - 17) << c->name;
    }
}

// ---- Captions with a room of their own, in each language ----

// The windows made in a language: their captions are set in it as they are made.
struct WindowsIn : ::testing::TestWithParam<ui::Language> {
    fs::path saveDir = test::scratchDir();
    ui::qt::QtBackend backend{DRUVEN_RUNTIME_DIR, saveDir, {}};
    bool started = ui::startLanguage(backend, GetParam());
    Program program{backend, 1024, 768};
    ~WindowsIn() override {
        ui::useCatalogue(nullptr);
        std::error_code ec;
        fs::remove_all(saveDir, ec);
    }
};

// The room a caption has in its component, as the painter draws it.
int captionRoom(const ui::Component& c) {
    switch (c.kind) {
    case ui::Kind::Button: return c.width - 4;
    case ui::Kind::RadioButton: return c.width - 17;  // right of the circle
    case ui::Kind::GroupBox: return c.width - 12;     // the gap in the frame from its left edge
    default: return c.width - (c.font.outlined ? 4 : 0);
    }
}

// The go-home labels, the music and titles choices of OPTIONS, the hidden options' title and
// choices, HELP's titles and its button past the rules, and the lines of the menu's memo: every
// text whole in its room, in the face the fitting rule gives it, and in English no Russian left.
TEST_P(WindowsIn, CaptionsKeepToTheirRooms) {
    ASSERT_TRUE(started);
    TForm1& f1 = program.form1();
    TForm5& menu = *program.windows.Form5;
    TForm4& options = *program.windows.Form4;
    std::vector<std::pair<ui::Component*, std::string>> captions;
    for (ui::Component* c : {f1.gohome, f1.gohome2, menu.GroupBox1, menu.GroupBox2, menu.RadioButton1, menu.RadioButton2,
                             menu.RadioButton3, menu.RadioButton4, options.Label1, options.R1, options.r2, options.r3,
                             options.r4, options.r5, options.re})
        captions.push_back({c, c->caption()});
    program.app.deliver([&] { menu.Button2Click(); });
    captions.push_back({menu.Button2, menu.Button2->caption()});
    for (const shell::HelpPage& page : shell::helpPages()) captions.push_back({menu.Label1, page.title});
    for (const auto& [c, text] : captions) {
        c->setCaption(text);
        const std::string where = c->form.name + "." + c->name + " \"" + text + "\"";
        if (GetParam() == ui::Language::English) {
            EXPECT_FALSE(hasRussianLetters(text)) << where << ": no English";
        }
        const QFont face = ui::qt::textFont(*c);
        EXPECT_LE(QFontMetrics(face).horizontalAdvance(QString::fromStdString(text)), captionRoom(*c)) << where;
        EXPECT_GE(face.pixelSize(), ui::smallestFittingSize(c->font.pixelSize)) << where;
    }
    // The menu's text of the rules and its closing text, line by line in one face that the widest
    // line narrows: each line whole inside the memo's edge, measured as a label of that width
    // would be set.
    for (const std::vector<std::string>& lines : {shell::rulesText(), shell::closingText()}) {
        ui::Component standIn(menu, "Memo1", ui::Kind::Label, nullptr);
        standIn.font = menu.Memo1->font;
        standIn.width = menu.Memo1->width - 8;
        std::string all;
        for (const std::string& l : lines) all += (all.empty() ? "" : "\n") + l;
        standIn.setCaption(all);
        const QFont face = ui::qt::textFont(standIn);
        EXPECT_GE(face.pixelSize(), ui::smallestFittingSize(standIn.font.pixelSize)) << lines.front();
        for (const std::string& l : lines) {
            if (GetParam() == ui::Language::English) {
                EXPECT_FALSE(hasRussianLetters(l)) << "Form5.Memo1 \"" << l << "\": no English";
            }
            EXPECT_LE(QFontMetrics(face).horizontalAdvance(QString::fromStdString(l)), standIn.width) << "Form5.Memo1 \"" << l << "\"";
        }
    }
}

// The conversation window's own lines, said in the other party's place: on at most two lines of
// its label, as the scripts' lines are.
TEST_P(WindowsIn, ConversationWindowsOwnLinesFitItsLabel) {
    ASSERT_TRUE(started);
    ui::Component& label = *program.windows.Form2->Label1;
    const QFontMetrics fm(ui::qt::textFont(label));
    for (const char* russian : {"Об этом не может быть и речи.На что претендуете?", "Вы же поменяли билет! На что претендуете?",
                                "Не болтать, а то выгоню!"}) {
        const QString text = QString::fromUtf8(ui::tr(russian));
        if (GetParam() == ui::Language::English) {
            EXPECT_FALSE(hasRussianLetters(text.toStdString())) << russian << ": no English";
        }
        const QRect r = fm.boundingRect(QRect(0, 0, label.width, 100000), Qt::TextWordWrap, text);
        EXPECT_LE(r.height(), 2 * fm.lineSpacing()) << text.toStdString();
        EXPECT_LE(r.width(), label.width) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowsIn, ::testing::Values(ui::Language::Russian, ui::Language::English),
                         [](const auto& info) { return std::string(ui::languageName(info.param)); });

}  // namespace
