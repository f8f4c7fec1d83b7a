// SPDX-License-Identifier: GPL-3.0-or-later
// The saved game: offered at two points of the story, loaded from the main menu. A save holds one
// small record of the facts that matter from its point on; loading replays the scene changes that
// lead there on top of a freshly started game.
#include <initializer_list>

#include "core/game.h"
#include "core/savefile.h"
#include "core/savegame.h"
#include "shell/main_menu.h"
#include "ui/language.h"

using ui::tr;

using namespace core;

namespace {

const char* const kSaveFile = "save.sav";

char code(int weights) { return static_cast<char>(100 + weights); }
int value(char c) { return static_cast<unsigned char>(c); }

// A code is readable when its weights above 100 are among those its writer can give.
bool readable(char c, std::initializer_list<int> weights) {
    const int v = value(c) - 100;
    for (int w : weights)
        if (v == w) return true;
    return false;
}

}  // namespace

namespace core {

std::string saveRecord(const TForm1& f) {
    const GameState& s = f.state;
    switch (s.savePointCount) {
    case 1:
        return std::string("1") + code((s.otlichnikHelps ? 10 : 0) + (s.devkaGotShoko ? 1 : 0) + (s.shporaFound ? 100 : 0));
    case 2: {
        std::string r = "2";
        r += code((f.has(itShoko) ? 1 : 0) + (f.has(itTriapka) ? 10 : 0) + (f.has(itRuchka) ? 100 : 0));
        r += code((f.has(itMel) ? 1 : 0) + (s.melUsed ? 110 : 0));
        r += code((f.has(itDengi) ? 1 : 0) + (s.dvoechnikGotBeer ? 10 : 0) + (s.beerBought ? 100 : 0));
        r += code(int(s.listTaskWritten) + int(s.listByDevka2) + int(s.listByOtlichnik2) + (s.scaryTicket ? 100 : 0));
        r += code((s.bribeInZachetka ? 1 : 0) + (s.girlSpecialReply ? 10 : 0));
        r += code((s.melOnBoard ? 1 : 0) + (s.triapkaOnBoard ? 10 : 0));
        return r;
    }
    default:
        return {};
    }
}

bool saveRecordReadable(const std::string& r) {
    static const std::initializer_list<int> three = {0, 1, 10, 11, 100, 101, 110, 111};
    static const std::initializer_list<int> two = {0, 1, 10, 11};
    if (r.empty()) return true;
    if (r[0] == '1') return r.size() == 2 && readable(r[1], three);
    if (r[0] == '2')
        return r.size() == 7 && readable(r[1], three) && readable(r[2], {0, 1, 110, 111}) && readable(r[3], three) &&
               readable(r[4], {0, 1, 2, 3, 100, 101, 102, 103}) && readable(r[5], two) && readable(r[6], two);
    return true;  // of no kind: nothing to restore
}

}  // namespace core

void TForm1::saveExecute() {
    GameState& s = state;
    windows.Form5->Button5->enabled = true;
    ++s.savePointCount;
    if (app.confirm(tr("Сохранить игру?"))) {
        // The file is replaced only once the new one is complete, so a failed write leaves the
        // saved game that was there.
        if (!backend().writeFile(kSaveFile, encodeSaveRecord(saveRecord(*this)))) {
            try {
                app.fileError(kSaveFile);
            } catch (const ui::FileError&) {
                // Reported; the game goes on into the scene the offer was made in.
            }
        }
    }
    Timer1Timer();
}

void TForm1::loadExecute() {
    GameState& s = state;
    devka1->show();
    otlichnik->show();
    s.curObject = obLestn;
    N5Click();

    auto stored = backend().readFile(kSaveFile);
    std::string record;
    if (!stored) {
        try {
            app.fileError(kSaveFile);
        } catch (const ui::FileError&) {
        }
    } else {
        record = decodeSaveRecord(stored->substr(0, stored->find_first_of("\r\n")));
        if (!saveRecordReadable(record)) {
            // A damaged or foreign file: nothing of it is restored.
            record.clear();
            try {
                app.fileError(kSaveFile);
            } catch (const ui::FileError&) {
            }
        }
    }

    if (!record.empty() && record[0] == '1') {
        s.firstProfLook = true;
        s.corridorSilentRemark = false;
        int a = value(record[1]);
        if (a >= 200) {
            s.shporaFound = true;
            a -= 100;
        }
        if (a % 2 == 1) s.devkaGotShoko = true;
        if (a > 101) s.otlichnikHelps = true;
        s.enteringRoom = true;
        s.savePointCount = 1;
        Timer1Timer();
        if (s.musicOn) startCorridorMusic();
    } else if (!record.empty() && record[0] == '2') {
        int b1 = value(record[1]);
        if (b1 >= 200) {
            ruchka->show();
            b1 -= 100;
        }
        if (b1 % 2 == 1)
            shoko->show();
        else
            shoko->hide();
        if (b1 > 101) triapka->show();

        const int b2 = value(record[2]);
        if (b2 > 200) {
            s.melUsed = true;
            mel->loadPicture("pict\\ico4.ico");
        }
        if (b2 % 2 == 1) mel->show();

        int b3 = value(record[3]);
        if (b3 >= 200) {
            s.beerBought = true;
            bottle->show();
            b3 -= 100;
        }
        if (b3 > 101) {
            s.dvoechnikGotBeer = true;
            dengi->loadPicture("pict\\ico1.ico");
        }
        if (b3 % 2 == 1) dengi->show();

        int b4 = value(record[4]);
        if (b4 >= 200) {
            s.scaryTicket = true;
            b4 -= 100;
        }
        const int sheets = b4 - 100;
        s.listTaskWritten = true;
        list->hint = tr("Здесь все мои знания");
        list->loadPicture("pict\\ico7.ico");
        if (sheets >= 2) {
            s.listByDevka2 = true;
            list->hint = tr("Это мой листок");
            list->loadPicture("pict\\ico8.ico");
        }
        if (sheets == 3) {
            s.listByOtlichnik2 = true;
            list->loadPicture("pict\\ico9.ico");
        }
        list->show();

        const int b5 = value(record[5]);
        if (b5 % 2 == 1) s.bribeInZachetka = true;
        if (b5 > 102) s.girlSpecialReply = true;

        const int b6 = value(record[6]);
        s.melOnBoard = b6 % 2 == 1;
        s.triapkaOnBoard = b6 > 103;

        s.testMark = 2 + int(s.listTaskWritten) + int(s.listByDevka2) + int(s.listByOtlichnik2);
        s.corridorSilentRemark = false;
        if (s.musicOn) startCorridorMusic();
        zachetka->hide();
        bilet->show();
        portf->hide();
        s.enteringRoom = true;
        Timer1Timer();
        s.ticketAccepted = true;
        Timer1Timer();
        s.answerScenePending = true;
        Timer1Timer();
    }
    mainscreen->show();
}
