// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/component.h"

#include <algorithm>

#include "ui/app.h"
#include "ui/language.h"

namespace ui {

std::string fileErrorText(const std::string& gameFile) { return fill(tr("Не удаётся прочитать файл \"%s\""), {gameFile}); }

// Records the parent but does not enter itself in any list; Form::add does that.
Component::Component(Form& form, std::string name, Kind kind, Component* parent)
    : form(form), name(std::move(name)), kind(kind), parent(parent) {}

// An unchanged text is not reported, so setting a caption repeatedly costs the backend nothing.
void Component::setCaption(const std::string& text) {
    if (text == caption_) return;
    caption_ = text;
    form.backend().captionChanged(*this);
}

// Joins a memo's lines with no break after the last: "a", "b" gives "a\nb". Other kinds give their
// caption.
std::string Component::text() const {
    if (kind != Kind::Memo) return caption_;
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

// The counterpart of text(): a break at the end gives a last empty line, so "a\n" becomes "a", ""
// and reads back unchanged. An empty text gives one empty line.
void Component::setText(const std::string& text) {
    if (kind != Kind::Memo) {
        setCaption(text);
        return;
    }
    lines.clear();
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

void Component::loadPicture(const std::string& gameFile) {
    auto info = form.backend().loadPicture(gameFile);
    // Throws before a field changes, so a failed load leaves the old picture and size.
    if (!info) form.app.fileError(gameFile);
    picture = gameFile;
    if (autoSize) {
        width = info->width;
        height = info->height;
    }
}

void Component::showDesignPicture() { picture = designPicture.empty() ? std::string() : "design"; }

// The list that holds the component, ordered from back to front; top-level components are in the
// form's stack.
static std::vector<Component*>& siblingsOf(Component& c) { return c.parent ? c.parent->children : c.form.stack; }

// Moves the component to the end of its sibling list. It comes in front only of its own sort: a
// picture stays below windowed siblings whatever its place.
void Component::bringToFront() {
    auto& s = siblingsOf(*this);
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    s.push_back(this);
}

void Component::sendToBack() {
    auto& s = siblingsOf(*this);
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    s.insert(s.begin(), this);
}

// A visible component inside a hidden panel is not shown. The form's own visibility is not
// considered, so callers test it separately.
bool Component::shown() const {
    for (const Component* c = this; c; c = c->parent)
        if (!c->visible) return false;
    return true;
}

// These kinds lie above their other siblings, both in paintOrder and in hitIn.
bool Component::windowed() const {
    switch (kind) {
    case Kind::Button:
    case Kind::RadioButton:
    case Kind::Memo:
    case Kind::Panel:
    case Kind::GroupBox:
        return true;
    default:
        return false;
    }
}

// Sums the offsets up the parents into form coordinates: a button at (120, 6) in a panel at (0,
// 298) is at (120, 304).
int Component::absLeft() const { return left + (parent ? parent->absLeft() : 0); }
int Component::absTop() const { return top + (parent ? parent->absTop() : 0); }

Timer::Timer(Form& form, std::string name, int interval, bool enabled)
    : form(form), name(std::move(name)), interval_(interval), enabled_(enabled) {}

// Enabling a timer that is already enabled does not restart its period. With an interval of 0 it
// counts as enabled but is stopped in the backend until setInterval gives a positive one.
void Timer::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (on && interval_ > 0)
        form.backend().timerStarted(*this);
    else
        form.backend().timerStopped(*this);
}

// A new interval restarts an enabled timer from the beginning; for a disabled one it is merely
// stored.
void Timer::setInterval(int ms) {
    if (ms == interval_) return;
    interval_ = ms;
    if (!enabled_) return;
    if (ms > 0)
        form.backend().timerStarted(*this);
    else
        form.backend().timerStopped(*this);
}

void Menu::popup(int atX, int atY) {
    x = atX;
    y = atY;
    // Set before the backend shows the menu, because App::chooseMenuItem accepts a choice only
    // from the menu recorded here.
    form.app.openMenu = this;
    form.backend().showPopupMenu(*this);
}

Form::Form(App& app, std::string name, int clientWidth, int clientHeight)
    : app(app), name(std::move(name)), clientWidth(clientWidth), clientHeight(clientHeight) {}

Form::~Form() = default;

Backend& Form::backend() const { return app.backend; }

// The window is placed before it is reported as shown, and made active before FormShow runs.
// FormShow runs once per opening, since showing a visible window returns at once.
void Form::show() {
    if (visible_) return;
    visible_ = true;
    if (followsMain && app.mainForm() && app.mainForm() != this) centerOn(*app.mainForm());
    backend().windowChanged(*this, WindowEvent::Shown);
    app.formShown(*this);
    FormShow();
}

void Form::hide() {
    if (!visible_) return;
    // Must be cleared before formHidden, which looks for windows still visible to decide whether
    // the main window is activated.
    visible_ = false;
    backend().windowChanged(*this, WindowEvent::Hidden);
    app.formHidden(*this);
}

// A plain switch and not a count: one enabling undoes any number of disablings.
void Form::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    backend().windowChanged(*this, on ? WindowEvent::Enabled : WindowEvent::Disabled);
    app.formEnabledChanged(*this);
}

void Form::minimize() {
    if (minimized_) return;
    minimized_ = true;
    backend().windowChanged(*this, WindowEvent::Minimized);
}

void Form::restore() {
    if (!minimized_) return;
    minimized_ = false;
    backend().windowChanged(*this, WindowEvent::Restored);
    app.formEnabledChanged(*this);
}

// Uses the client size without the frame, rounding down: 328 by 339 on a 1024 by 768 screen gives
// left 348 and top 214.
void Form::centerOnScreen() {
    left = (app.screenWidth - clientWidth) / 2;
    top = (app.screenHeight - clientHeight) / 2;
    backend().windowChanged(*this, WindowEvent::Moved);
}

// Uses outer sizes, frames included. A larger window gets a negative offset: 400 wide over one 300
// wide at left 100 lands at left 50.
void Form::centerOn(const Form& other) {
    left = other.left + (other.outerWidth() - outerWidth()) / 2;
    top = other.top + (other.outerHeight() - outerHeight()) / 2;
    backend().windowChanged(*this, WindowEvent::Moved);
}

// components_ owns the component, while the sibling list holds a bare pointer to it. The reference
// stays valid as more are added, because each component is allocated separately. A new component
// goes to the front of its siblings.
Component& Form::add(const std::string& name, Kind kind, Component* parent) {
    components_.push_back(std::make_unique<Component>(*this, name, kind, parent));
    Component* c = components_.back().get();
    (parent ? parent->children : stack).push_back(c);
    return *c;
}

Component& Form::add(const std::string& name, Kind kind, int l, int t, int w, int h, Component* parent) {
    Component& c = add(name, kind, parent);
    c.setBounds(l, t, w, h);
    return c;
}

Timer& Form::addTimer(const std::string& name, int interval, bool enabled) {
    // Created stopped and then started, because the constructor sets the flag without telling the
    // backend.
    timers_.push_back(std::make_unique<Timer>(*this, name, interval, false));
    Timer& t = *timers_.back();
    if (enabled) t.start();
    return t;
}

Menu& Form::addMenu(const std::string& name) {
    menus_.push_back(std::make_unique<Menu>(*this, name));
    return *menus_.back();
}

// Searches nested components too, in the order they were added; with equal names the first wins.
Component* Form::find(const std::string& name) const {
    for (auto& c : components_)
        if (c->name == name) return c.get();
    return nullptr;
}

Timer* Form::findTimer(const std::string& name) const {
    for (auto& t : timers_)
        if (t->name == name) return t.get();
    return nullptr;
}

Menu* Form::findMenu(const std::string& name) const {
    for (auto& m : menus_)
        if (m->name == name) return m.get();
    return nullptr;
}

// Back to front, keeping the sibling order within each group: a memo, an image and a button come
// out as image, memo, button.
std::vector<Component*> Form::paintOrder(const std::vector<Component*>& siblings) {
    std::vector<Component*> out;
    for (Component* c : siblings)
        if (!c->windowed()) out.push_back(c);
    for (Component* c : siblings)
        if (c->windowed()) out.push_back(c);
    return out;
}

static Component* hitIn(const std::vector<Component*>& siblings, int x, int y, bool forClicks) {
    // Top first: the paint order (see paintOrder) backwards, windowed components above the rest.
    for (const bool windowedPass : {true, false}) {
        for (size_t i = siblings.size(); i-- > 0;) {
            Component* c = siblings[i];
            if (!c->visible) continue;
            // The right and bottom edges are outside: left 10 and width 5 cover x 10 to 14. A
            // child reaching beyond its parent cannot be hit there, since the parent is tested
            // first.
            if (x < c->left || y < c->top || x >= c->left + c->width || y >= c->top + c->height) continue;
            if (c->windowed() != windowedPass) continue;
            if (!c->children.empty()) {
                // Children are asked first, in coordinates relative to this component. If none
                // accepts the point, the component itself is considered.
                if (Component* inner = hitIn(c->children, x - c->left, y - c->top, forClicks)) return inner;
            }
            // A component that takes no clicks, or a disabled picture, lets presses through to what
            // lies beneath; a disabled windowed component swallows them.
            if (forClicks && (!c->takesClicks || (!c->enabled && !c->windowed()))) continue;
            return c;
        }
    }
    return nullptr;
}

// With forClicks false, the result is the topmost visible component at the point, even one that is
// disabled or takes no clicks.
Component* Form::hitTest(int x, int y, bool forClicks) const { return hitIn(stack, x, y, forClicks); }

}  // namespace ui
