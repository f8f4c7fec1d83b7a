// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <functional>

#include "ui/app.h"
#include "ui/component.h"
#include "ui/decode/complete.h"
#include "ui/look.h"
#include "ui/web/page_calls.h"
#include "ui/web/pixels.h"

namespace fs = std::filesystem;

namespace ui::web {

namespace {

// Buttons, speed buttons and radio buttons act when the mouse is let go over them, as on the
// desktop; everything else acts the moment a mouse button goes down.
bool actsOnRelease(const Component& c) {
    return c.kind == Kind::Button || c.kind == Kind::SpeedButton || c.kind == Kind::RadioButton;
}

std::optional<MouseButton> buttonOf(int b) {
    switch (b) {
    case 0: return MouseButton::Left;
    case 1: return MouseButton::Middle;
    case 2: return MouseButton::Right;
    default: return std::nullopt;
    }
}

bool inside(const Component& c, int x, int y) {
    return x >= c.absLeft() && y >= c.absTop() && x < c.absLeft() + c.width && y < c.absTop() + c.height;
}

std::string utf8(std::uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

unsigned clockSeed() { return unsigned(emscripten_get_now() * 1000) ^ unsigned(std::time(nullptr)); }

}  // namespace

WebBackend::WebBackend(fs::path root, fs::path saveDir)
    : files_(std::move(root), std::move(saveDir)), pictures_(files_), rng_(clockSeed()) {}

Form* WebBackend::formOf(int id) const {
    if (!app_) return nullptr;
    for (Form* f : app_->forms())
        if (idOf(f) == id) return f;
    return nullptr;
}

bool WebBackend::takesInput(const Form& form) const {
    return !ended_ && form.visible() && form.enabled() && !form.minimized();
}

// ---- Bringing the page up to date ----

void WebBackend::pushWindows() {
    if (!app_) return;
    for (Form* f : app_->forms()) {
        Shown& s = shown_[f];
        page::WindowLook look{f->left,       f->top,           f->clientWidth, f->clientHeight, f->visible() && !ended_,
                              f->minimized(), f->enabled(),     f->borderless,  f == app_->activeForm(),
                              f->stayOnTop ? 1 : 0, raised_[f]};
        const bool same = s.known && s.caption == f->caption && look.left == s.look.left && look.top == s.look.top &&
                          look.width == s.look.width && look.height == s.look.height &&
                          look.visible == s.look.visible && look.minimized == s.look.minimized &&
                          look.enabled == s.look.enabled && look.active == s.look.active &&
                          look.raised == s.look.raised;
        if (same) continue;
        page::window(idOf(f), f->name, f->caption, look);
        s.known = true;
        s.look = look;
        s.caption = f->caption;
    }
}

void WebBackend::paint(Form& form, Shown& s) {
    page::beginPaint(idOf(&form));
    PaintState state;
    state.pressed = heldForm_ == &form ? s.pressed : nullptr;
    paintForm(form, pictures_, state);
    page::endPaint();
    s.painted = lookOf(form);
    s.paintedOnce = true;
    s.pressedPainted = state.pressed;
}

void WebBackend::refresh() {
    if (!app_) return;
    pushWindows();
    for (Form* f : app_->forms()) {
        if (!f->visible() || f->minimized() || ended_) continue;
        Shown& s = shown_[f];
        // Only a window whose picture has changed is drawn again (the card game ticks every few
        // milliseconds, and most ticks change nothing on screen).
        const Component* pressed = heldForm_ == f ? s.pressed : nullptr;
        if (!s.paintedOnce || lookOf(*f) != s.painted || pressed != s.pressedPainted) paint(*f, s);
    }
}

void WebBackend::repaintAll() {
    if (!app_) return;
    pushWindows();
    for (Form* f : app_->forms()) {
        if (!f->visible() || f->minimized() || ended_) continue;
        paint(*f, shown_[f]);
    }
}

// ---- Input ----

bool WebBackend::scrollMemo(Component* c, int by) {
    if (!c || c->kind != Kind::Memo || !c->scrollBar) return false;
    const int to = std::clamp(c->scrollTop + by, 0, memoScrollRange(*c));
    if (to != c->scrollTop) c->scrollTop = to;
    return true;
}

void WebBackend::mouseDown(int window, int x, int y, int buttonNumber) {
    Form* form = formOf(window);
    auto button = buttonOf(buttonNumber);
    if (!form || !button || inBox_) return;
    Component* target = form->hitTest(x, y);
    // A press on a memo's scroll bar turns a page up or down, as on the desktop.
    if (*button == MouseButton::Left && target && target->kind == Kind::Memo && target->scrollBar &&
        takesInput(*form) && x - target->absLeft() >= target->width - 2 - kMemoScrollBarWidth) {
        const auto [thumbTop, thumbHeight] = memoScrollThumb(*target);
        const int at = y - target->absTop();
        const int pageHeight = target->height - 20;
        if (at < thumbTop) scrollMemo(target, -pageHeight);
        if (at >= thumbTop + thumbHeight) scrollMemo(target, pageHeight);
        refresh();
        return;
    }
    if (*button == MouseButton::Left && target && target->enabled && actsOnRelease(*target) && takesInput(*form)) {
        heldForm_ = form;
        held_ = target;
        shown_[form].pressed = target;
        refresh();
        return;
    }
    menuDismissed();
    app_->mouseDown(*form, x, y, *button);
    refresh();
}

void WebBackend::mouseUp(int window, int x, int y, int buttonNumber) {
    if (buttonNumber != 0 || !held_ || inBox_) return;
    Form* form = heldForm_;
    Component* pressed = held_;
    held_ = nullptr;
    heldForm_ = nullptr;
    shown_[form].pressed = nullptr;
    if (formOf(window) == form && form->hitTest(x, y) == pressed) {
        menuDismissed();
        app_->press(*pressed);
    }
    refresh();
}

void WebBackend::mouseMove(int window, int x, int y) {
    Form* form = formOf(window);
    if (!form || inBox_) return;
    if (held_ && heldForm_ == form) {
        // The held button looks pressed only while the mouse is over it.
        shown_[form].pressed = inside(*held_, x, y) ? held_ : nullptr;
        refresh();
    }
    pointerAt(*form, x, y);
}

void WebBackend::pointerAt(Form& form, int x, int y) {
    const Component* c = takesInput(form) ? form.hitTest(x, y, false) : nullptr;
    int pointer = 0;
    if (c && c->hourglass)
        pointer = 2;
    else if (c && c->handPointer && c->enabled)
        pointer = 1;
    if (!c) {
        page::hover(idOf(&form), 0, "", 0, 0, 0, 0);
        return;
    }
    page::hover(idOf(&form), pointer, c->hint, c->absLeft(), c->absTop(), c->width, c->height);
}

void WebBackend::wheel(int window, int x, int y, int delta) {
    Form* form = formOf(window);
    if (!form || inBox_ || !takesInput(*form)) return;
    Component* target = form->hitTest(x, y);
    if (target && scrollMemo(target, delta * 3 * lineHeight(*target) / 120)) refresh();
}

void WebBackend::key(std::uint32_t codePoint) {
    if (!app_ || inBox_) return;
    // Keys go to the window that has the focus: the active one, else the main window.
    Form* to = app_->activeForm();
    if (!to || !to->visible() || to->minimized()) to = app_->mainForm();
    if (!to) return;
    menuDismissed();
    app_->key(*to, utf8(codePoint));
    refresh();
}

void WebBackend::timerFired(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end() || !app_ || inBox_) return;
    app_->timerFired(*it->second);
    refresh();
}

void WebBackend::menuChosen(int id, int index) {
    Menu* menu = menu_;
    menu_ = nullptr;
    if (!menu || idOf(menu) != id || index < 0 || index >= int(menu->items.size()) || !app_ || inBox_) return;
    app_->chooseMenuItem(*menu, menu->items[std::size_t(index)].name);
    refresh();
}

void WebBackend::menuDismissed() {
    if (menu_) page::popupMenu(0, 0, 0, 0, {});
    menu_ = nullptr;
}

bool WebBackend::decodeAhead() {
    if (!aheadListed_ && app_) {
        aheadListed_ = true;
        for (const char* folder : {"cards", "pict"}) {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(files_.root() / folder, ec)) {
                std::string ext = entry.path().extension().string();
                for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
                // Pictures only: the pointers are read when the game asks for them.
                if (ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".ico" || ext == ".png")
                    ahead_.push_back({false, std::string(folder) + "\\" + entry.path().filename().string()});
            }
        }
        // The pictures the windows were made with come first: the scenes of the first steps.
        for (const Form* f : app_->forms())
            for (const auto& c : f->components())
                if (!c->designPicture.empty()) ahead_.push_back({true, c->designPicture});
        std::reverse(ahead_.begin(), ahead_.end());
    }
    if (ahead_.empty() || inBox_) return !ahead_.empty();
    const auto [design, name] = ahead_.back();
    ahead_.pop_back();
    if (design)
        pictures_.design(name);
    else
        pictures_.file(name);
    return !ahead_.empty();
}

// ---- Windows ----

// Places, states and the stacking reach the page once the event is handled (pushWindows); here the
// window that is shown, activated or restored comes to the top of its layer, as on a desktop.
void WebBackend::windowChanged(Form& form, WindowEvent event) {
    switch (event) {
    case WindowEvent::Shown:
    case WindowEvent::Activated:
    case WindowEvent::Restored: raised_[&form] = ++raiseCount_; break;
    case WindowEvent::Hidden:
        if (heldForm_ == &form) {
            // A window the game hides while a button is held lets the button go without a click.
            held_ = nullptr;
            heldForm_ = nullptr;
            shown_[&form].pressed = nullptr;
        }
        break;
    default: break;
    }
}

// A caption is part of its window's look: the window is painted again once the event is handled.
void WebBackend::captionChanged(Component&) {}

void WebBackend::showPopupMenu(Menu& menu) {
    // Shown once the handler that opened it has returned; the choice is the next event.
    std::vector<std::string> captions;
    for (const MenuItem& item : menu.items) captions.push_back(item.caption);
    menu_ = &menu;
    page::popupMenu(idOf(&menu), idOf(&menu.form), menu.x, menu.y, captions);
}

// ---- Timers ----

void WebBackend::timerStarted(Timer& timer) {
    timers_[idOf(&timer)] = &timer;
    page::timerStart(idOf(&timer), std::max(1, timer.interval()));
}

void WebBackend::timerStopped(Timer& timer) {
    timers_.erase(idOf(&timer));
    page::timerStop(idOf(&timer));
}

// ---- Pointer and pictures ----

bool WebBackend::loadPointer(const std::string& gameFile) {
    const auto bytes = files_.read(gameFile);
    const auto cursor = bytes && pictureComplete(*bytes) ? decodePointer(*bytes) : std::nullopt;
    if (cursor) {
        page::pointerSlot(cursor->pixels.width, cursor->pixels.height, cursor->pixels.rgba.data(), cursor->hotX,
                          cursor->hotY);
        pointerFile_ = gameFile;
    } else {
        // An empty slot shows the ordinary arrow, as the system does for a pointer that did not load.
        page::pointerSlot(0, 0, nullptr, 0, 0);
        pointerFile_.clear();
    }
    return cursor.has_value();
}

void WebBackend::setProgramPointer(bool custom) {
    customWanted_ = custom;
    page::programPointer(custom);
}

std::optional<PictureInfo> WebBackend::loadPicture(const std::string& gameFile) {
    const auto p = pictures_.file(gameFile);
    if (!p) return std::nullopt;
    return PictureInfo{p->width, p->height};
}

// ---- Music ----

bool WebBackend::midiOpen(const std::string& gameFile) {
    midiClose();
    const auto bytes = files_.read(gameFile);
    if (!bytes || bytes->compare(0, 4, "MThd") != 0 || !midiComplete(*bytes)) return false;
    page::midiOpen(*bytes);
    musicOpen_ = true;
    musicFile_ = gameFile;
    return true;
}

void WebBackend::midiClose() {
    if (musicOpen_) page::midiClose();
    musicOpen_ = false;
    musicPlaying_ = false;
    musicFile_.clear();
}

void WebBackend::midiPlay() {
    if (!musicOpen_) return;
    musicPlaying_ = true;
    page::midiPlay();
}

void WebBackend::midiStop() {
    if (!musicOpen_) return;
    musicPlaying_ = false;
    page::midiStop();
}

void WebBackend::midiRewind() {
    if (!musicOpen_) return;
    musicPlaying_ = false;
    page::midiRewind();
}

// ---- Files ----

std::optional<std::string> WebBackend::readFile(const std::string& gameFile) { return files_.read(gameFile); }

bool WebBackend::writeFile(const std::string& gameFile, const std::string& bytes) {
    // The file the game reads back is written first (through a file beside it that then replaces
    // it); the browser's store keeps a copy for the next visit, replaced whole in one transaction.
    if (!files_.write(gameFile, bytes)) return false;
    page::keep(gameFile, bytes);
    return true;
}

bool WebBackend::removeFile(const std::string& gameFile) {
    const bool removed = files_.remove(gameFile);
    page::forget(gameFile);
    return removed;
}

std::string WebBackend::createScratch(const std::string& bytes) { return files_.createScratch(bytes); }
std::optional<std::string> WebBackend::readScratch(const std::string& handle) { return files_.readScratch(handle); }
void WebBackend::removeScratch(const std::string& handle) { files_.removeScratch(handle); }

// ---- Random numbers ----

void WebBackend::randomize() { rng_.seed(clockSeed()); }

int WebBackend::random(int n) { return n <= 0 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(rng_)); }

// ---- Boxes ----

namespace {

struct BoxOpen {
    explicit BoxOpen(bool& flag) : flag(flag) { flag = true; }
    ~BoxOpen() { flag = false; }
    bool& flag;
};

}  // namespace

void WebBackend::message(const std::string& text) {
    refresh();
    BoxOpen open(inBox_);
    page::box(page::BoxKind::Message, text);
}

bool WebBackend::confirm(const std::string& text) {
    refresh();
    BoxOpen open(inBox_);
    return page::box(page::BoxKind::Confirm, text);
}

void WebBackend::errorReport(const std::string& gameFile) {
    refresh();
    BoxOpen open(inBox_);
    page::box(page::BoxKind::Error, fileErrorText(gameFile));
}

void WebBackend::quit() {
    if (ended_) return;
    ended_ = true;
    midiClose();
    for (auto& [id, timer] : timers_) page::timerStop(id);
    timers_.clear();
    pushWindows();
    page::ended();
}

}  // namespace ui::web
