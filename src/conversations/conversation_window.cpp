// SPDX-License-Identifier: GPL-3.0-or-later
// The conversation window: plays one script, node by node, and hands the result back to the main
// window.
#include "conversations/conversation_window.h"

#include "conversations/script_reader.h"
#include "core/game.h"
#include "ui/text.h"
#include "ui/language.h"

using ui::tr;

namespace {

// Also compared with the state's portraitName in showStep, so it must equal the expanded, cut
// form. At fourteen characters it passes cutTo15 whole.
const char* const kProfessorPortrait = "pict\\pict4.jpg";

// "data\" + name + ".dat" and "pict\" + name + ".jpg" are held in strings of fifteen characters of
// the game's character set; a longer path loses its end.
std::string cutTo15(const std::string& utf8) {
    // The cut is made on CP1251 bytes, one to a character, so no Cyrillic letter is split as it
    // could be in UTF-8. "data\data40.dat" is exactly fifteen and stays whole; a name one letter
    // longer would end in ".da".
    std::string bytes = ui::toCp1251(utf8);
    if (bytes.size() > 15) bytes.resize(15);
    return ui::fromCp1251(bytes);
}

// The code comes as CP1251 bytes from the script and is converted for the message; the file name
// is UTF-8 already.
std::string faultText(conv::ReadFault fault, const std::string& file, const std::string& code) {
    const std::string node = ui::fromCp1251(code);
    switch (fault) {
    case conv::ReadFault::NodeMissing:
        return ui::fill(tr("В разговоре \"%s\" нет реплики с кодом \"%s\". Разговор прерван."), {file, node});
    case conv::ReadFault::EndsInsideNode:
        return ui::fill(tr("В разговоре \"%s\" файл обрывается посреди реплики \"%s\". Разговор прерван."),
                        {file, node});
    case conv::ReadFault::ReplyTooShort:
        return ui::fill(tr("В разговоре \"%s\" у реплики \"%s\" ответ без кода. Разговор прерван."), {file, node});
    case conv::ReadFault::None:
        break;
    }
    return {};
}

}  // namespace

TForm2::TForm2(ui::App& app, Windows& windows) : ui::Form(app, "Form2", 576, 154), windows(windows) {
    borderless = true;
    stayOnTop = true;
    followsMain = true;
    Image1 = &add("Image1", ui::Kind::Image, 8, 8, 137, 137);
    Label1 = &add("Label1", ui::Kind::Label, 152, 16, 417, 30);
    Label1->wordWrap = true;
    Panel1 = &add("Panel1", ui::Kind::Panel, 152, 48, 417, 97);
    int n = 0;
    for (ui::Component** r : {&RadioButton1, &RadioButton2, &RadioButton3}) {
        *r = &add("RadioButton" + std::to_string(n + 1), ui::Kind::RadioButton, 16, 16 + 24 * n, 345, 17, Panel1);
        (*r)->setCaption("RadioButton" + std::to_string(n + 1));
        // The handler keeps the component itself, because r moves on to the next button with each
        // pass of the loop.
        ui::Component* self = *r;
        (*r)->onClick = [this, self] {
            // Picking a reply selects it (and only it), then the choice step runs.
            for (ui::Component* sibling : Panel1->children)
                if (sibling->kind == ui::Kind::RadioButton) sibling->checked = sibling == self;
            Action1Execute();
        };
        ++n;
    }
}

// Replies are numbered from 1, while the arrays of ReplyView count from 0. Outside 1..3 the result
// is null, and the loops in this class use the pointer unchecked.
ui::Component* TForm2::reply(int n) const {
    switch (n) {
    case 1: return RadioButton1;
    case 2: return RadioButton2;
    case 3: return RadioButton3;
    }
    return nullptr;
}

const std::string& TForm2::replyCode(int n) const { return n == 1 ? replyCode1 : n == 2 ? replyCode2 : replyCode3; }

// These are the four codes on which Action1Execute ends the conversation; the two lists must stay
// alike.
bool TForm2::isEnding(const std::string& code) { return code == "55" || code == "99" || code == "00" || code == "-1"; }

// ---- The opening step ----

void TForm2::FormShow() {
    // Everything left from the previous conversation is cleared first, then the names are
    // expanded, the portrait loaded and the first node shown. The main window stays disabled from
    // here until endConversation, so each way out has to pass through that method.
    TForm1& f1 = *windows.Form1;
    core::GameState& s = f1.state;

    replyCode1.clear();
    replyCode2.clear();
    replyCode3.clear();
    reply20Chosen = false;
    for (int n = 1; n <= 3; ++n) {
        reply(n)->enabled = true;
        reply(n)->font.color = ui::colors::windowText;
    }
    scriptLine.clear();
    f1.setEnabled(false);
    f1.pointerDefault();
    // The state's short names are replaced in place by paths: "data0" becomes "data\data0.dat".
    // The outcome hooks compare against that long form. The caller must set short names again
    // before each showing, or the folder and ending would be added twice.
    s.scriptName = cutTo15("data\\" + s.scriptName + ".dat");
    s.portraitName = cutTo15("pict\\" + s.portraitName + ".jpg");
    scriptFile = s.scriptName;
    // Has to be set before Action1Execute is called below, which otherwise returns at once.
    scriptOpen = true;
    centerOn(f1);
    try {
        Image1->loadPicture(s.portraitName);
    } catch (const ui::FileError&) {
        abandon();
        return;
    }
    // With no reply pending, Action1Execute skips the choice and goes straight to showing node
    // "01".
    currentCode = "01";
    replyPending = false;
    s.talkResult = 0;
    setEnabled(true);
    for (int n = 1; n <= 3; ++n) reply(n)->checked = false;
    Action1Execute();
}

// ---- The choice step ----

std::string TForm2::chosenTarget(int n, const std::string& code) const {
    // Repeats, without touching the state, the redirections that Action1Execute makes for a chosen
    // reply; a change to one needs the same change in the other. For example, reply 2 with code
    // "55" leads to "09" in data4, but stays "55" elsewhere.
    const core::GameState& s = windows.Form1->state;
    if (n == 2 && code == "55" && (inConversation("data\\data4.dat") || inConversation("data\\data40.dat"))) return "09";
    if (n == 3 && code == "05" && inConversation("data\\data0.dat") && (!s.bribeInZachetka || s.ticketChanged))
        return "02";
    return code;
}

void TForm2::Action1Execute() {
    // Clicks that come while the window is hidden or after the conversation has ended are dropped
    // here.
    if (!visible() || !scriptOpen) return;
    TForm1& f1 = *windows.Form1;
    core::GameState& s = f1.state;
    const bool data0 = inConversation("data\\data0.dat");

    refusalNoBribe = false;
    refusalTicketChanged = false;
    if (replyPending) {
        // The choice is read before the loop below unchecks the buttons. It stays 0 when none is
        // checked.
        int chosen = 0;
        for (int n = 1; n <= 3; ++n) {
            ui::Component* r = reply(n);
            if (r->checked && !chosen) chosen = n;
        }
        for (int n = 1; n <= 3; ++n) {
            ui::Component* r = reply(n);
            r->visible = true;
            r->font.color = ui::colors::windowText;
            r->checked = false;
        }
        replyPending = false;

        switch (chosen) {
        case 1:
            // Reply 1 is judged by the node being left, so the test comes before currentCode is
            // replaced. Replies 2 and 3 are judged by the code they lead to.
            if (currentCode == "03") {
                notedCode = "03";
                if (data0) s.claimedMark = 3;
            }
            currentCode = replyCode1;
            break;
        case 2:
            currentCode = replyCode2;
            // Redirected before the ending tests below, so this "55" goes on to node "09" instead
            // of closing the window. girlSpecialReply also turns off the hiding of replies in
            // datg5.
            if (currentCode == "55" && (inConversation("data\\data4.dat") || inConversation("data\\data40.dat"))) {
                currentCode = "09";
                s.girlSpecialReply = true;
            }
            if (currentCode == "04") {
                notedCode = "04";
                if (data0) s.claimedMark = 4;
            }
            break;
        case 3:
            currentCode = replyCode3;
            if (replyCode3 == "05") notedCode = "05";
            if (replyCode3 == "07" && inConversation("data\\datd2.dat")) s.drinkAgreed = true;
            // A refusal sends the talk back to node "02" and leaves a flag for showStep to pick
            // the professor's words. claimedMark becomes 5 only if currentCode is still "05" after
            // both checks.
            if (data0 && replyCode3 == "05") {
                if (!s.bribeInZachetka) {
                    currentCode = "02";
                    refusalNoBribe = true;
                }
                if (s.ticketChanged) {
                    currentCode = "02";
                    refusalTicketChanged = true;
                }
            }
            if (data0 && currentCode == "05") s.claimedMark = 5;
            if (replyCode3 == "20") reply20Chosen = true;
            break;
        default:
            break;  // nothing picked: the same node is shown again
        }

        int v = 0;
        if (!conv::codeValue(currentCode, v)) {
            scriptFault(ui::fill(tr("В разговоре \"%s\" код ответа \"%s\" не число. Разговор прерван."),
                                 {scriptFile, ui::fromCp1251(currentCode)}));
            return;
        }
        // A running count over the nodes visited: codes 61, 85 and 86 bring it from 0 to -1, 0 and
        // 1. An ending replaces it with its own fixed result.
        if (v >= 60 && v <= 79) --s.talkResult;
        if (v >= 80 && v <= 98) ++s.talkResult;

        // Codes "55" and "99" both give the result 99; talkEnded55 is what tells them apart
        // afterwards, and testConversations takes a mark off for it.
        if (currentCode == "55") {
            endConversation(99, false);
            s.talkEnded55 = true;
            return;
        }
        if (currentCode == "99") {
            endConversation(99, false);
            return;
        }
        if (currentCode == "00") {
            endConversation(0, true);
            return;
        }
        if (currentCode == "-1") {
            endConversation(-1, true);
            return;
        }
    }
    showStep();
}

// The single way out of a conversation. The result is stored and the script closed before the main
// window is enabled again, since its hooks read talkResult to decide what the talk has changed.
void TForm2::endConversation(int result, bool toFront) {
    TForm1& f1 = *windows.Form1;
    f1.state.talkResult = result;
    scriptOpen = false;
    replyPending = false;
    hide();
    f1.setEnabled(true);
    if (toFront) f1.show();
}

void TForm2::abandon() { endConversation(0, true); }

// The message comes first, while the main window is still disabled; then the conversation ends
// with 0, the same result as code "00".
void TForm2::scriptFault(const std::string& what) {
    app.message(what);
    abandon();
}

// ---- The show step ----

void TForm2::applyRules(std::array<ReplyView, 3>& r) const {
    const TForm1& f1 = *windows.Form1;
    const core::GameState& s = f1.state;
    // Rules match both the place of a reply and its code, so reordering replies in a script can
    // switch a rule off. They only hide or redden a reply; its text and code stay as read.
    if (inConversation("data\\datd.dat") || inConversation("data\\datd5.dat")) {
        if (r[1].code == "99" && !f1.has(core::itBottle)) r[1].shown = false;
        if (r[0].code == "99" && !f1.has(core::itDengi)) r[0].shown = false;
    }
    if (inConversation("data\\data8.dat")) {
        if (r[1].code == "04" && !s.mayAskGoOut) r[1].shown = false;
        if (r[2].code == "05" && !s.mayAskCloseDoor) r[2].shown = false;
    }
    // Adds to the red already set from the script's own marks in buildNode, and never takes it
    // away.
    if (s.highlightWrongReplies)
        for (ReplyView& v : r)
            if (v.code == "00" || v.code == "-1") v.red = true;
    // The mark earned limits what may be claimed: with testMark 4 only the reply to "05" is
    // hidden, with 3 the reply to "04" goes as well.
    if (inConversation("data\\data0.dat")) {
        if (r[1].code == "04" && s.testMark < 4) r[1].shown = false;
        if (r[2].code == "05" && s.testMark < 5) r[2].shown = false;
        if (r[2].code == "20" && !s.beerBought) r[2].shown = false;
    }
    if (inConversation("data\\datg5.dat") && !s.girlSpecialReply) {
        if (r[2].code == "07") r[2].shown = false;
        if (r[1].code == "07" || r[1].code == "12" || r[1].code == "15") r[1].shown = false;
    }
}

// Reads the script afresh and changes neither the window nor the state, so it can be called for a
// node the player has not reached. Pass null for fault when the reason is not needed.
std::optional<TForm2::NodeView> TForm2::previewNode(const std::string& code, std::string* fault) const {
    const auto stored = backend().readFile(scriptFile);
    if (!stored) {
        if (fault) *fault = ui::fileErrorText(scriptFile);
        return std::nullopt;
    }
    return buildNode(*stored, code, fault);
}

std::optional<TForm2::NodeView> TForm2::buildNode(const std::string& stored, const std::string& code,
                                                  std::string* fault) const {
    // Shared by previewNode and showStep, so that both apply the same reading and the same rules.
    // The code is compared as stored bytes, and text is converted to UTF-8 only on its way into
    // the view.
    const conv::NodeRead r = conv::readNode(stored, code);
    if (r.fault != conv::ReadFault::None) {
        if (fault) *fault = faultText(r.fault, scriptFile, code);
        return std::nullopt;
    }
    NodeView view;
    // The first two bytes of the line are dropped before conversion. readNode has to deliver at
    // least two when it reports no fault, because substr throws on a shorter string.
    view.line = ui::fromCp1251(r.node.nodeLine.substr(2));
    const bool highlight = windows.Form1->state.highlightWrongReplies;
    for (int i = 0; i < 3; ++i) {
        const conv::ReplyLine line = conv::splitReply(r.node.replies[i]);
        view.replies[i].text = ui::fromCp1251(line.text);
        view.replies[i].code = line.code;
        view.replies[i].red = line.markedWrong && highlight;
    }
    // Comes last, since the rules look at the codes filled in above.
    applyRules(view.replies);
    return view;
}

void TForm2::showStep() {
    TForm1& f1 = *windows.Form1;
    core::GameState& s = f1.state;

    const auto stored = backend().readFile(scriptFile);
    if (!stored) {
        // fileError may throw; the exception is swallowed so that abandon still runs and the main
        // window is enabled again.
        try {
            app.fileError(scriptFile);
        } catch (const ui::FileError&) {
        }
        abandon();
        return;
    }
    std::string fault;
    std::optional<NodeView> view = buildNode(*stored, currentCode, &fault);
    if (!view) {
        scriptFault(fault);
        return;
    }
    scriptLine = view->replies[2].text;

    std::string line = view->line;
    // When both refusals are set, the ticket's line wins because it is assigned second. The flags
    // are cleared at once, so the line is shown for one node only.
    if (refusalNoBribe) line = tr("Об этом не может быть и речи.На что претендуете?");
    if (refusalTicketChanged) line = tr("Вы же поменяли билет! На что претендуете?");
    refusalNoBribe = false;
    refusalTicketChanged = false;

    for (int n = 1; n <= 3; ++n) {
        const ReplyView& v = view->replies[n - 1];
        ui::Component* r = reply(n);
        r->setCaption(v.text);
        r->visible = v.shown;
        r->font.color = v.red ? ui::colors::red : ui::colors::windowText;
    }
    // Kept for the next call of Action1Execute, which looks up the picked reply's code here and
    // not in the script.
    replyCode1 = view->replies[0].code;
    replyCode2 = view->replies[1].code;
    replyCode3 = view->replies[2].code;

    // Runs after the node is filled in, and overrides its line, captions and codes. Replies hidden
    // by the rules stay hidden. A conversation whose own portrait is the professor's is left
    // alone.
    if (s.prepodWatching && s.portraitName != kProfessorPortrait) {
        // The professor looks up and breaks the chat off: any reply ends it.
        try {
            Image1->loadPicture(kProfessorPortrait);
        } catch (const ui::FileError&) {
            abandon();
            return;
        }
        line = tr("Не болтать, а то выгоню!");
        for (int n = 1; n <= 3; ++n) reply(n)->setCaption(">");
        // With "00" behind each reply, the next pick ends the conversation with result 0.
        replyCode1 = replyCode2 = replyCode3 = "00";
        ++s.chatWarnings;
        // portraitName still names the original partner, as only the picture in Image1 was
        // swapped; that tells apart the two people who share data5.
        if (inConversation("data\\data5.dat") && s.portraitName == "pict\\pict2.jpg") s.otlichnik2TalkReady = true;
        if (inConversation("data\\data5.dat") && s.portraitName == "pict\\pict1.jpg") s.devka2TalkReady = true;
        if (inConversation("data\\data9.dat")) s.dvoechnikTalkReady = true;
    }
    Label1->setCaption(line);
    // Set only once a node is fully shown, so the next Action1Execute takes the checked button as
    // an answer to it.
    replyPending = true;
}
