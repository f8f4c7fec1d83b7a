// SPDX-License-Identifier: GPL-3.0-or-later
// The result picture, the ending pictures, the results and the picture show of the main menu window.
#include <vector>

#include "conversations/scramble.h"
#include "core/game.h"
#include "shell/main_menu.h"
#include "shell/closing.h"
#include "ui/text.h"
#include "ui/language.h"

using ui::tr;

namespace {

const char* const kRemarksFile = "data\\datax.dat";
const char* const kShowOver = "That's All! Now try to win without cheating!";
// Upper limit for the lines read; whatever follows the fourteenth line is ignored.
constexpr int kRemarkCount = 14;

}  // namespace

namespace shell {

// The list is built once with the untranslated texts, and translation happens on each call. The
// blank lines and the ruler carry no N_ because they hold nothing to translate.
std::vector<std::string> closingText() {
    static const std::vector<std::string> text = {
        N_("Спасибо, что прошли с нами этот экзамен до конца!"),
        "",
        N_("Надеемся, вам было весело, а профессор не слишком"),
        N_("испортил вам настроение. Нам очень важно знать, что вы"),
        N_("думаете об игре: что понравилось, где было трудно, где"),
        N_("вы застряли и над чем смеялись. Замечания и пожелания"),
        N_("оставляйте там, где нашли игру, — мы читаем всё."),
        "",
        N_("Если вам хочется поработать над следующими играми —"),
        N_("рисовать, сочинять диалоги, писать музыку или ловить"),
        N_("ошибки, — скажите об этом там же: помощники нужны всегда."),
        "",
        N_("Удачи на настоящих экзаменах! И пусть профессор"),
        N_("хотя бы почти улыбнётся."),
        "_________________________________________________________",
        N_("Команда DRUVEN 2002: сценарий, программа, рисунки"),
        N_("Музыка и диалоги: друзья команды DRUVEN"),
    };
    return ui::translated(text);
}

// Decodes byte by byte and numbers the lines as it goes. An empty line still yields a Remark with
// empty text, which keeps the later indexes right. With three lines stored, the result holds
// indexes 1 to 3 and the loop ends at i = 4. A last line without a line break is kept too.
std::vector<Remark> readRemarks(const std::optional<std::string>& stored) {
    std::vector<Remark> out;
    if (!stored) return out;
    const std::string& bytes = *stored;
    size_t at = 0;
    // The end mark is compared with the raw byte, before unscrambling, whereas line breaks are
    // recognized only after it. The size test comes first so that no byte past the end is read.
    auto endOfFile = [&] { return at >= bytes.size() || static_cast<unsigned char>(bytes[at]) == conv::kEndOfFile; };
    for (int i = 1; i <= kRemarkCount; ++i) {
        if (endOfFile()) break;  // the lines from here on are missing
        std::string line;
        while (!endOfFile()) {
            const char c = static_cast<char>(conv::unscrambleByte(static_cast<unsigned char>(bytes[at++])));
            if (c == '\n' || c == '\r') {
                // Line breaks are taken to be two bytes long. Left unread, the second one would
                // count as an empty line and shift every following index.
                if (!endOfFile()) ++at;  // the second half of the line break
                break;
            }
            line += c;
        }
        out.push_back({i, ui::fromCp1251(line)});
    }
    return out;
}

}  // namespace shell

// The result and ending steps of the show handler; each applies on its own.
void TForm5::endingSteps() {
    TForm1& f1 = *windows.Form1;
    const core::GameState& s = f1.state;

    // Exam ended without a special ending: a mark of 2 or less gives pict12, 3 gives pict13, 4
    // gives pict14, and anything higher the picture from the design.
    if (s.testEnded && !s.wentHome && !s.girlEnding && !s.drinkEnding && !s.noHelpEnding) {
        Button1->hide();
        Button2->hide();
        Image2->show();
        Image2->bringToFront();
        Image3->show();
        Image3->bringToFront();
        Memo1->hide();
        // A picture that cannot be read is reported and left out; the window still hands the game
        // over to the epilogue, which would otherwise never come.
        try {
            if (s.testMark <= 2)
                Image3->loadPicture("pict\\pict12.jpg");
            else if (s.testMark == 3)
                Image3->loadPicture("pict\\pict13.jpg");
            else if (s.testMark == 4)
                Image3->loadPicture("pict\\pict14.jpg");
            else
                Image3->showDesignPicture();
        } catch (const ui::FileError&) {
            Image3->hide();
        }
        // Tells Timer1Timer to hide this window and leave the game running instead of going on to
        // the results.
        markPictureShown = true;
        // FormShow has just disabled and minimized the main window; this undoes it, so the game is
        // ready behind the picture when the timer hides it.
        f1.setEnabled(true);
        f1.show();
        f1.restore();
        // A failure here is swallowed so that the timer below is still started; without it this
        // window would stay up.
        try {
            f1.Image->loadPicture("pict\\pictc.jpg");
        } catch (const ui::FileError&) {
        }
        Timer1->start();
    }
    if (s.wentHome) {
        ui::Component* pictures[] = {Image4, Image7, Image8};
        // The argument must match the array's length, as the result 0 to 2 is used directly as the
        // index.
        ui::Component* p = pictures[backend().random(3)];
        p->show();
        p->bringToFront();
        Image3->hide();
        Image2->hide();
        Timer1->start();
    }
    if (s.girlEnding) {
        ui::Component* pictures[] = {Image9, Image10, Image5, Image11, Image12};
        const int n = backend().random(5);
        Image1->hide();
        Image2->hide();
        Image3->hide();
        pictures[n]->show();
        pictures[n]->bringToFront();
        Timer1->start();
    }
    if (s.drinkEnding) {
        Button1->hide();
        Button2->hide();
        Image1->hide();
        Image2->hide();
        Image3->hide();
        Image6->show();
        Image6->bringToFront();
        Timer1->start();
    }
    if (s.viewAllPictures) {
        Button1->hide();
        Button2->hide();
        Timer2->start();
    }
    if (s.noHelpEnding) {
        Image1->hide();
        Image2->hide();
        Image3->hide();
        Image13->show();
        Image13->bringToFront();
        Timer1->start();
    }
}

// The strip-mode ending: one of the girl's pictures, then back to the main window.
void TForm5::stripEndingStep() {
    ui::Component* pictures[] = {Image9, Image12, Image10, Image11, Image5};
    const int n = backend().random(5);
    Button1->hide();
    Button2->hide();
    pictures[n]->show();
    pictures[n]->bringToFront();
    Timer2->start();
}

// Fires after an ending picture has stood for one interval. With markPictureShown set it only
// gives way to the main window; otherwise it shows the results as a series of messages and turns
// the window into the closing page.
void TForm5::Timer1Timer() {
    TForm1& f1 = *windows.Form1;
    const core::GameState& s = f1.state;
    if (s.testEnded && markPictureShown) {
        hide();
        f1.show();
        Timer1->stop();
        return;
    }
    // The timer is left running, so the flag is looked at again on the next tick.
    if (!s.testEnded) return;

    // An ending picture has been shown: the results.
    Timer1->stop();
    auto stored = backend().readFile(kRemarksFile);
    if (!stored) {
        // Reported, and the results go on without the remarks: the game must still reach its end.
        try {
            app.fileError(kRemarksFile);
        } catch (const ui::FileError&) {
        }
    }
    // The index is the line number in the file, and the game state decides for each number whether
    // that remark was earned.
    for (const shell::Remark& r : shell::readRemarks(stored))
        if (s.remark(r.index)) app.message(r.text);
    // The messages build on each other: mark 5 with the girl's ending and no drinkAgreed gives
    // "Сдал на 5" and then "Настроение отличное". With drinkAgreed set, a different message
    // replaces the mark, and the good mood is left out.
    if (!s.drinkAgreed) app.message(ui::fill(tr("Сдал на %s"), {std::to_string(s.testMark)}));
    if (s.drinkAgreed) app.message(tr("Вы серьёзно так сдаёте экзамены?"));
    if (s.wentHome) app.message(tr("Настроение плохое! Можно было пройти и лучше"));
    if ((s.girlEnding || s.drinkEnding) && !s.drinkAgreed) app.message(tr("Настроение отличное"));
    if (s.noHelpEnding) app.message(tr("Кто ж тебе поможет в следующий раз?"));

    Image4->hide();
    Image5->hide();
    Image6->hide();
    Button1->show();
    Button2->show();
    Memo1->show();
    Button1->setCaption("OK");
    Button2->hide();
    Memo1->lines = shell::closingText();
    // From now on Button1, captioned OK, quits the program instead of starting a game, and
    // Button2Click does nothing.
    menuFinished = true;
}

// In the picture show each tick moves one slide on. Starting from 1, the first tick makes
// slideNumber 2 and shows Image0, the eleventh makes it 12 and shows Image5, and the twelfth
// reaches 13, shows the final message and quits.
void TForm5::Timer2Timer() {
    TForm1& f1 = *windows.Form1;
    if (f1.state.stripEnding) {
        Image2->bringToFront();
        Image3->bringToFront();
        f1.show();
        hide();
        return;  // the show goes on unseen
    }
    const int old = slideNumber++;
    if (old == 0) {
        Image1->show();
        Image1->bringToFront();
    }
    ui::Component* slide = nullptr;
    switch (slideNumber) {
    case 2: slide = Image0; break;
    case 3: slide = Image4; break;
    case 4: slide = Image7; break;
    case 5: slide = Image8; break;
    case 6: slide = Image6; break;
    case 7: slide = Image13; break;
    case 8: slide = Image9; break;
    case 9: slide = Image12; break;
    case 10: slide = Image10; break;
    case 11: slide = Image11; break;
    case 12: slide = Image5; break;
    case 13:
        app.message(kShowOver);
        app.quit();
        return;
    default: break;
    }
    // Earlier slides are not hidden; the new one simply covers them.
    if (slide) {
        slide->show();
        slide->bringToFront();
    }
}
