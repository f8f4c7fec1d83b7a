// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/game.h"
#include "ui/language.h"

using ui::tr;

using ui::Component;
using ui::Kind;

namespace {
constexpr int kStatusFont = 24;
// Status lines start 30 pixels in, so they have 640 - 30 = 610 pixels before the picture ends.
constexpr int kStatusLeft = 30;
constexpr int kPictureWidth = 640;
}

// Builds the window in a fixed order. createComponents must run first, because the component
// pointers hold nothing usable until it assigns them, and layoutCheck loads a picture into
// mainscreen and reads the position of otlichnik. The window is 640 wide and 526 high: 480 rows of
// scene with the strip of buttons and inventory below.
TForm1::TForm1(ui::App& app, Windows& windows) : ui::Form(app, "Form1", 640, 526), windows(windows) {
    caption = "DRUVEN 2002";
    color = ui::colors::maroon;
    fixedSize = true;
    designIcon = "Form1";
    createComponents();
    wireHandlers();
    centerOnScreen();
    // Start values are the record's own; the window then loads its first picture and checks the
    // screen, and the record-book clock is switched on.
    layoutCheck();
    Timer2->start();
}

// The order of the add calls is the stacking order: a component added later lies above the earlier
// ones. Moving a block therefore changes what covers what and which picture receives a press.
void TForm1::createComponents() {
    // Adds one scene picture, hidden unless told otherwise. With own set, the picture is the
    // design one stored under the component's name; without it no picture is set here. The tag
    // carries the person id for people and stays 0 for things.
    auto pic = [this](const std::string& name, int l, int t, int w, int h, const std::string& hint, bool own,
                      bool visible = false, int tag = 0) {
        Component& c = add(name, Kind::Image, l, t, w, h);
        c.hint = hint;
        if (own) {
            c.designPicture = name;
            c.picture = "design";
        }
        c.visible = visible;
        c.tag = tag;
        // A picture with a hint gets the hand pointer, so components that should not look
        // clickable must switch it off after this call.
        c.handPointer = !hint.empty();
        return &c;
    };

    // 1. The girl's strip-mode overlays.
    devka3 = pic("devka3", 0, 86, 160, 395, tr("Хорошистка"), true, false, core::psDevka1);
    legright = pic("legright", 86, 375, 69, 106, tr("Хорошистка"), true, false, core::psDevka1);
    legleft = pic("legleft", 23, 368, 59, 113, tr("Хорошистка"), true, false, core::psDevka1);
    bottom2 = pic("bottom2", 42, 281, 111, 83, tr("Хорошистка"), true, false, core::psDevka1);
    bottom = pic("bottom", 19, 272, 144, 94, tr("Хорошистка"), true, false, core::psDevka1);
    breast = pic("breast", 2, 179, 142, 87, tr("Хорошистка"), true, false, core::psDevka1);
    // These are the same six pictures that hideStripOverlays hides; they share the tag of devka1,
    // so they all count as the same person.
    for (Component* c : {devka3, legright, legleft, bottom2, bottom, breast}) c->autoSize = true;

    // 2. The full-size background of the upper corridor, the classroom and the desk.
    mainscreen = pic("mainscreen", 0, 0, 640, 480, "", false);
    mainscreen->center = true;

    // 3. Things and people.
    melfront = pic("melfront", 200, 184, 17, 13, tr("Мел"), true);
    fuckoff = pic("fuckoff", 420, 100, 85, 84, tr("Доска"), true);
    door = pic("door", 568, 72, 49, 193, tr("Дверь"), false);
    melondoska = pic("melondoska", 536, 264, 17, 13, tr("Мел"), true);
    prepod = pic("prepod", 41, 159, 128, 146, tr("Препод"), false, false, core::psPrepod);
    prepod->autoSize = true;
    triapkaondoska = pic("triapkaondoska", 608, 374, 32, 56, tr("Тряпка"), true);
    dosugol = pic("dosugol", 608, 224, 29, 113, tr("Доска"), false);
    doska = pic("doska", 544, 8, 89, 217, tr("Доска"), false);
    bil1 = pic("bil1", 0, 304, 17, 32, tr("Билет"), true);
    bil2 = pic("bil2", 8, 301, 55, 36, tr("Билет"), true);
    bil3 = pic("bil3", 56, 304, 46, 31, tr("Билет"), true);
    triapkafront = pic("triapkafront", 440, 173, 65, 28, tr("Тряпка"), true);
    zachetkamy = pic("zachetkamy", 0, 240, 36, 30, tr("Моя зачётка"), true);
    otlichnik2 = pic("otlichnik2", 440, 186, 65, 105, tr("Отличник"), true, false, core::psOtlichnik2);
    devka2 = pic("devka2", 344, 240, 105, 105, tr("Хорошистка"), false, false, core::psDevka2);
    // One picture serves as window or board: windosShows swaps this hint and keeps windosIsBoard
    // in step with it.
    windos = pic("windos", 176, 40, 241, 145, tr("Окно"), false);
    dvoechnik = pic("dvoechnik", 0, 368, 33, 73, tr("Двоечник"), false, false, core::psDvoechnik);
    // Visible from the start, yet covered at first by the ground-floor corridor added further
    // down; it comes into view when moveUpstairs hides corr, lestn and boy.
    dvercor = pic("dvercor", 184, 47, 200, 434, tr("Дверь"), false, true);
    dvercor->autoSize = true;
    pk = pic("pk", 488, 144, 105, 137, tr("Пожарный кран"), false, true);
    otlichnik = pic("otlichnik", 544, 148, 96, 332, tr("Отличник"), true, false, core::psOtlichnik);
    devka1 = pic("devka1", 2, 85, 160, 395, tr("Хорошистка"), true, false, core::psDevka1);
    doorc = pic("doorc", 552, 40, 60, 244, tr("Дверь"), true);
    doorc->autoSize = true;
    // The closed door is only drawn: doorApply shows it once the rag has shut the door, and
    // presses pass through it to whatever lies beneath. The hand pointer has to be cleared by hand
    // because the hint switched it on.
    doorc->enabled = false;
    doorc->takesClicks = false;
    doorc->handPointer = false;
    prepod2 = pic("prepod2", 64, 152, 129, 153, tr("Препод"), false, false, core::psPrepod2);

    // 4. The full-size background of the corridor during the test and of the epilogue.
    Image = pic("Image", 0, 0, 641, 480, "", false);

    // 5.
    dvercor2 = pic("dvercor2", 232, 64, 153, 417, tr("Дверь"), false);
    dzyn = pic("dzyn", 144, 40, 165, 188, "", true);
    dzyn->handPointer = false;
    dvoechnik2 = pic("dvoechnik2", 210, 56, 180, 425, tr("Двоечник"), true, false, core::psDvoechnik2);
    dvoechnik2->autoSize = true;
    poster = pic("poster", 440, 2, 81, 121, tr("Постер"), true, true);
    posterd = pic("posterd", 440, 0, 81, 121, tr("Постер.....был"), false);

    // 6. The status line, the verb buttons, the exit button, the go-home labels.
    auto status = [this](const std::string& name, int top, bool bottomAligned) {
        // Width and height start at 0 because the label takes its size from its text.
        Component& c = add(name, Kind::Label, kStatusLeft, top, 0, 0);
        c.font = {"Sans", kStatusFont, true, true, ui::colors::aqua};
        c.transparent = true;
        c.autoSizeText = true;
        // A line never runs past the picture's right edge: a long one is drawn narrower.
        c.textRoom = kPictureWidth - kStatusLeft;
        c.alignBottom = bottomAligned;
        c.textAlign = bottomAligned ? ui::TextAlign::Left : ui::TextAlign::Center;
        // The status line lies over the scene; presses go through it to the scene.
        c.takesClicks = false;
        return &c;
    };
    // Three labels, one for each line that the longest form of say can show; their tops lie 24 and
    // 26 pixels apart, close to the font size of 24.
    Label1 = status("Label1", 375, true);
    Label2 = status("Label2", 399, false);
    Label3 = status("Label3", 425, false);

    Bevel1 = &add("Bevel1", Kind::Bevel, 2, 482, 199, 45);
    Bevel1->takesClicks = false;
    // The buttons are 41 wide and placed every 48 pixels, which leaves gaps of 7. The last ends at
    // 152 + 41 = 193, inside the bevel, whose right edge is at 201.
    auto verb = [this](const std::string& name, int l, const std::string& hint) {
        Component& c = add(name, Kind::SpeedButton, l, 485, 41, 41);
        c.hint = hint;
        c.designPicture = name;
        c.picture = "design";
        return &c;
    };
    SpeedButton1 = verb("SpeedButton1", 8, tr("Смотреть"));
    SpeedButton2 = verb("SpeedButton2", 56, tr("Использовать"));
    // SpeedButton4 stands to the left of SpeedButton3, so the numbers in the names do not follow
    // the order on screen.
    SpeedButton4 = verb("SpeedButton4", 104, tr("Кинуть"));
    SpeedButton3 = verb("SpeedButton3", 152, tr("Говорить"));

    Shape1 = &add("Shape1", Kind::Shape, 606, 490, 30, 30);
    Shape1->circle = true;
    Shape1->color = ui::colors::purple;
    Shape1->penColor = ui::colors::red;
    Shape1->penWidth = 3;
    Shape1->penDashed = true;
    Shape1->handPointer = true;
    Shape1->hint = tr("Выход");

    // Both go-home labels start hidden and differ only in side and text.
    auto home = [this](const std::string& name, int l, const std::string& text) {
        Component& c = add(name, Kind::Label, l, 216, 200, 40);
        c.setCaption(text);
        c.font = {"Sans", 30, true, false, ui::colors::red};
        // Red letters edged in black read over the red fire-hose cabinet and the girl's jacket too.
        c.font.outlined = true;
        c.font.outlineColor = ui::colors::black;
        c.transparent = true;
        c.hint = tr("Уйти домой ни с чем");
        c.handPointer = true;
        c.visible = false;
        return &c;
    };
    gohome = home("gohome", 8, tr("<<<ДОМОЙ<<<"));
    gohome2 = home("gohome2", 432, tr(">>>ДОМОЙ>>>"));

    // 7. The ground-floor corridor; 8. its stairs and the poor student.
    corr = pic("corr", 0, 0, 640, 481, "", true, true);
    lestn = pic("lestn", 200, 8, 177, 201, tr("Лестница"), false, true);
    boy = pic("boy", 384, 88, 161, 393, tr("Двоечник"), false, true);

    // 9. The inventory panel, above every picture.
    Panel1 = &add("Panel1", Kind::Panel, 208, 482, 394, 45);
    Panel1->color = ui::colors::maroon;
    struct ItemDef {
        Component** slot;
        const char* name;
        const char* hint;
        int left;
    };
    // The row order gives the item ids, so it must match the array in item(). Each slot is the
    // address of the member pointer, which lets the loop below fill the members in.
    const ItemDef items[] = {
        {&shoko, "shoko", tr("Шоколад"), 1},          {&triapka, "triapka", tr("Обычная тряпка"), 40},
        {&mel, "mel", tr("Кусок мела"), 75},          {&zachetka, "zachetka", tr("Зачётка"), 110},
        {&dengi, "dengi", tr("Деньги"), 144},         {&bilet, "bilet", tr("Неизвестно какой билет "), 179},
        {&list, "list", tr("Чистый листок"), 215},    {&ruchka, "ruchka", tr("Ручка"), 250},
        {&shpora, "shpora", tr("Шпаргалка"), 286},    {&bottle, "bottle", tr("Пиво"), 321},
        {&portf, "portf", tr("Портфель"), 358},
    };
    int id = core::itShoko;
    for (const ItemDef& d : items) {
        // Positions count from the panel's corner, not the window's: the last item ends at 358 +
        // 32 = 390, within the panel's 394.
        Component& c = add(d.name, Kind::Image, d.left, 6, 32, 32, Panel1);
        c.hint = d.hint;
        c.tag = id++;
        c.designPicture = d.name;
        c.picture = "design";
        c.handPointer = true;
        c.visible = false;
        *d.slot = &c;
    }
    // A visible picture means the item is owned, so the player starts with these two.
    shoko->visible = true;
    portf->visible = true;

    // The message timer: arm() starts it and stopMessages() stops it.
    Timer1 = &addTimer("Timer1", 2000, false);
    Timer2 = &addTimer("Timer2", 160000, false);
    Timer3 = &addTimer("Timer3", 30000, false);
    Timer4 = &addTimer("Timer4", 20000, false);
    Timer5 = &addTimer("Timer5", 30000, false);
    Timer6 = &addTimer("Timer6", 60000, false);
    // The period at which Timer7Timer replays the open track. switchTrack sets a new interval for
    // its track, while startCorridorMusic uses whichever was set last, this one if none was.
    Timer7 = &addTimer("Timer7", 57800, true);

    PopupMenu1 = &addMenu("PopupMenu1");
    // The entries take no argument, so the object they act on must already be in the game state.
    // loadExecute shows the pattern: it sets curObject and then calls N5Click.
    PopupMenu1->items = {{"N1", tr("Говорить"), [this] { N1Click(); }}, {"N4", tr("Посмотреть"), [this] { N4Click(); }}};
    PopupMenu2 = &addMenu("PopupMenu2");
    PopupMenu2->items = {{"N5", tr("Использовать"), [this] { N5Click(); }},
                         {"N6", tr("Посмотреть"), [this] { N6Click(); }},
                         {"N7", tr("Кинуть"), [this] { N7Click(); }},
                         {"N8", tr("Отдать"), [this] { N8Click(); }},
                         {"N9", tr("Взять"), [this] { N9Click(); }}};
}

// Ids count from 1 and the array from 0, so id 3 gives items[2], the chalk. Ids 0 and 12 give
// null, which callers must rule out before using the result.
ui::Component* TForm1::item(int id) const {
    ui::Component* const items[] = {shoko, triapka, mel, zachetka, dengi, bilet, list, ruchka, shpora, bottle, portf};
    return id >= 1 && id <= 11 ? items[id - 1] : nullptr;
}

// There is no separate ownership flag: showing or hiding the picture is what gives or takes the
// item, and saveRecord stores the inventory through this test. An id out of range counts as not
// owned.
bool TForm1::has(int id) const {
    const ui::Component* c = item(id);
    return c && c->visible;
}

// Leaves devka1 itself as it is; only the pictures laid over her go.
void TForm1::hideStripOverlays() {
    for (Component* c : {devka3, breast, bottom, bottom2, legleft, legright}) c->hide();
}
