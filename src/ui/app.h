// SPDX-License-Identifier: GPL-3.0-or-later
// The running program: its windows, which one is active, and the delivery of every input and
// timer event to the engine, one at a time. Activation of the main window is decided here, by the
// game itself: when the game window that held the main window closes (a conversation, the card
// game, the hidden options, the main menu, a box) and no other game window is open, the main
// window's FormActivate runs after the handler that closed it has returned.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/component.h"

namespace ui {

class App {
public:
    explicit App(Backend& backend) : backend(backend) {}
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Backend& backend;

    // The screen the windows are centred on.
    int screenWidth = 1024;
    int screenHeight = 768;

    void addForm(Form& form);  // in creation order; the first is the main window
    Form* mainForm() const { return forms_.empty() ? nullptr : forms_.front(); }
    const std::vector<Form*>& forms() const { return forms_; }
    Form* findForm(const std::string& name) const;
    Form* activeForm() const { return active_; }

    // Input, as a backend receives it. Input to a hidden, minimized or disabled window, or to a
    // hidden or disabled component, is ignored and false is returned.
    bool mouseDown(Form& form, int x, int y, MouseButton button);
    bool press(Component& component);  // a button, speed button, radio button or label
    bool key(Form& form, const std::string& character);
    bool chooseMenuItem(Menu& menu, const std::string& itemName);
    void timerFired(Timer& timer);
    // The window system has put a window elsewhere (the player dragged it), its frame as given:
    // the model follows, and so do the windows that stand over the main window.
    void windowMoved(Form& form, int left, int top, Form::Frame frame);
    // The program's start: the main window is shown and activated for the first time.
    void start();

    // Runs one event handler: a file error ends it (the platform has already reported the file),
    // then any activation it caused is delivered.
    void deliver(const std::function<void()>& handler);

    // Boxes, as the engine shows them. Closing a box gives control back to the main window.
    void message(const std::string& text);
    bool confirm(const std::string& text);
    // Reports a file that cannot be read and ends the current handler.
    [[noreturn]] void fileError(const std::string& gameFile);

    void quit();
    bool ended() const { return ended_; }

    // Called by Form.
    void formShown(Form& form);
    void formHidden(Form& form);
    void formEnabledChanged(Form& form);

    // The open popup menu, if any (closed by the next input).
    Menu* openMenu = nullptr;
    // Depth of running handlers; the monkey checks that no handler re-enters itself.
    int handlerDepth() const { return depth_; }

private:
    bool gameWindowOpen() const;
    // Makes the pressed window the active one; the main window is activated first.
    void focus(Form& form);
    void activateMain();
    void flushActivation();

    std::vector<Form*> forms_;
    Form* active_ = nullptr;
    bool activationPending_ = false;
    bool activating_ = false;
    bool ended_ = false;
    int depth_ = 0;
};

}  // namespace ui
