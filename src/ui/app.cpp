// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app.h"

namespace ui {

namespace {
// Counts a running handler for as long as it runs.
struct Depth {
    // Bound to the counter by reference, so the destructor lowers it even when the handler leaves
    // by an exception.
    explicit Depth(int& d) : d(d) { ++d; }
    ~Depth() { --d; }
    int& d;
};
}  // namespace

// Keeps a bare pointer without owning the form, which must therefore outlive its use here.
void App::addForm(Form& form) { forms_.push_back(&form); }

Form* App::findForm(const std::string& name) const {
    for (Form* f : forms_)
        if (f->name == name) return f;
    return nullptr;
}

// Asks only for visibility, so a minimized or disabled window still counts as open.
bool App::gameWindowOpen() const {
    for (Form* f : forms_)
        if (f != mainForm() && f->visible()) return true;
    return false;
}

// The window has already moved on screen, so its new place is stored without reporting it back.
// Hidden followers are skipped because Form::show centres them when they open.
void App::windowMoved(Form& form, int left, int top, Form::Frame frame) {
    form.left = left;
    form.top = top;
    form.frame = frame;
    if (&form != mainForm()) return;
    for (Form* f : forms_)
        if (f != &form && f->followsMain && f->visible()) f->centerOn(form);
}

// The main window is left out because activateMain makes it active, together with running
// FormActivate.
void App::formShown(Form& form) {
    if (&form != mainForm()) active_ = &form;
}

// Form::hide has already cleared the visible flag, so the closing window does not count as open
// here. The activation is only noted, to run once the outermost handler is done.
void App::formHidden(Form& form) {
    if (&form == mainForm()) return;
    if (active_ == &form) active_ = nullptr;
    if (!gameWindowOpen()) activationPending_ = true;
}

void App::formEnabledChanged(Form&) {}

void App::activateMain() {
    Form* main = mainForm();
    if (!main || ended_ || !main->visible() || !main->enabled() || main->minimized()) return;
    active_ = main;
    backend.windowChanged(*main, WindowEvent::Activated);
    // While this is set, a box shown by FormActivate requests no further activation; otherwise
    // closing it would run FormActivate again. The file error is caught here so that the flag is
    // reset.
    activating_ = true;
    try {
        main->FormActivate();
    } catch (const FileError&) {
    }
    activating_ = false;
}

void App::flushActivation() {
    // An activation can close another window, which asks for one more; each runs in turn.
    int guard = 0;
    // At most 16 activations run in a row, so windows that keep closing during activation cannot
    // loop forever; a request left after that is dropped.
    while (activationPending_ && !ended_ && guard++ < 16) {
        // Cleared before the call, so that a request made during the activation survives for the
        // next turn.
        activationPending_ = false;
        activateMain();
    }
    activationPending_ = false;
}

void App::deliver(const std::function<void()>& handler) {
    if (ended_) return;
    {
        // The inner block ends the count before depth_ is tested. A handler delivered inside
        // another leaves depth_ at 1 or more, so the activation waits for the outer one.
        Depth d(depth_);
        try {
            handler();
        } catch (const FileError&) {
            // Already reported; the rest of this event is skipped.
        }
    }
    if (depth_ == 0) flushActivation();
}

void App::start() {
    Form* main = mainForm();
    if (!main) return;
    deliver([&] {
        main->show();
        // formShown ignores the main window, so its first activation is requested by hand and
        // follows FormShow.
        activationPending_ = true;
    });
}

void App::focus(Form& form) {
    if (&form == mainForm() && active_ != mainForm()) {
        // The main window is clicked while another game window is the active one.
        deliver([&] { activateMain(); });
    } else if (&form != mainForm()) {
        active_ = &form;
    }
}

bool App::mouseDown(Form& form, int x, int y, MouseButton button) {
    if (ended_ || !form.visible() || !form.enabled() || form.minimized()) return false;
    openMenu = nullptr;  // a press elsewhere closes the popup menu
    focus(form);
    // The activation this press gave may have closed the window to input (a conversation opened
    // over it): the press then reaches nothing.
    if (ended_ || !form.visible() || !form.enabled() || form.minimized()) return true;
    Component* target = form.hitTest(x, y);
    // Bare window area counts as a press taken and gives true; a disabled target gives false.
    if (!target || !target->enabled) return target == nullptr;
    if (target->onMouseDown) {
        // Handlers get coordinates relative to the component: with absLeft 50, a press at x 57
        // arrives as 7.
        const int lx = x - target->absLeft(), ly = y - target->absTop();
        deliver([&] { target->onMouseDown(button, lx, ly); });
    } else if (button == MouseButton::Left && target->onClick) {
        deliver([&] { target->onClick(); });
    }
    return true;
}

bool App::press(Component& c) {
    if (ended_ || !c.form.visible() || !c.form.enabled() || c.form.minimized()) return false;
    if (!c.shown() || !c.enabled) return false;
    openMenu = nullptr;
    focus(c.form);
    if (ended_ || !c.shown() || !c.enabled || !c.form.enabled()) return true;
    deliver([&] {
        if (c.kind == Kind::RadioButton) {
            // The choice is updated before onClick, so the handler already sees the new state.
            // Buttons with different parents do not affect each other.
            auto& siblings = c.parent ? c.parent->children : c.form.stack;
            for (Component* s : siblings)
                if (s->kind == Kind::RadioButton) s->checked = (s == &c);
        }
        // Here onClick wins over onMouseDown, the reverse of mouseDown. With no pointer position
        // to pass on, the centre of the component is used.
        if (c.onClick)
            c.onClick();
        else if (c.onMouseDown)
            c.onMouseDown(MouseButton::Left, c.width / 2, c.height / 2);
    });
    return true;
}

bool App::key(Form& form, const std::string& character) {
    if (ended_ || !form.visible() || !form.enabled() || form.minimized()) return false;
    openMenu = nullptr;
    deliver([&] { form.keyPress(character); });
    return true;
}

bool App::chooseMenuItem(Menu& menu, const std::string& itemName) {
    if (ended_ || openMenu != &menu) return false;
    // Closed before the handler runs, so a menu the handler opens stays open. An unknown item name
    // also closes the menu, but returns false.
    openMenu = nullptr;
    for (auto& item : menu.items) {
        if (item.name != itemName) continue;
        deliver([&] {
            if (item.onClick) item.onClick();
        });
        return true;
    }
    return false;
}

void App::timerFired(Timer& timer) {
    // Drops a tick that arrives after the timer was stopped.
    if (ended_ || !timer.enabled()) return;
    deliver([&] {
        if (timer.onTimer) timer.onTimer();
    });
}

void App::message(const std::string& text) {
    backend.message(text);
    if (!activating_ && !gameWindowOpen()) activationPending_ = true;
}

bool App::confirm(const std::string& text) {
    bool yes = backend.confirm(text);
    if (!activating_ && !gameWindowOpen()) activationPending_ = true;
    return yes;
}

void App::fileError(const std::string& gameFile) {
    backend.errorReport(gameFile);
    // Must come before the throw, which skips the rest of the handler up to the catch in deliver
    // or activateMain.
    if (!activating_ && !gameWindowOpen()) activationPending_ = true;
    throw FileError(gameFile);
}

void App::quit() {
    if (ended_) return;
    // Set before the backend is told, so input and ticks arriving during the shutdown are ignored
    // and a second quit does nothing.
    ended_ = true;
    backend.quit();
}

}  // namespace ui
