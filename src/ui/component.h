// SPDX-License-Identifier: GPL-3.0-or-later
// The component model: windows hold plain components with the properties the handlers use, and
// timers. Backends draw them and feed input to their handlers; nothing here decides game logic.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ui {

class App;
class Backend;
class Form;

enum class MouseButton { Left, Right, Middle };

enum class Kind { Image, Label, Button, SpeedButton, RadioButton, Memo, Panel, Shape, Bevel, GroupBox };

enum class TextAlign { Left, Center, Right };

struct Font {
    std::string family = "Sans";
    int pixelSize = 12;
    bool bold = false;
    bool italic = false;
    std::uint32_t color = 0x000000;  // 0xRRGGBB
    bool condensed = false;  // the narrower face of the family (a text made to fit its room)
    // Text drawn with a two-pixel edge of another colour around its letters, so that it stays
    // readable over any picture.
    bool outlined = false;
    std::uint32_t outlineColor = 0x000000;
};

// Colours as the window design names them.
namespace colors {
constexpr std::uint32_t maroon = 0x800000;
constexpr std::uint32_t teal = 0x008080;
constexpr std::uint32_t aqua = 0x00FFFF;
constexpr std::uint32_t fuchsia = 0xFF00FF;
constexpr std::uint32_t purple = 0x800080;
constexpr std::uint32_t red = 0xFF0000;
constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t windowText = 0x000000;
constexpr std::uint32_t btnFace = 0xD4D0C8;
}  // namespace colors

// Thrown after the platform has reported a file that cannot be read: the rest of the event that
// asked for the file is skipped, and the game goes on with the next event.
struct FileError : std::runtime_error {
    explicit FileError(const std::string& file) : std::runtime_error(file), file(file) {}
    std::string file;
};

// The text of the platform's error report for a file.
std::string fileErrorText(const std::string& gameFile);

class Component {
public:
    Component(Form& form, std::string name, Kind kind, Component* parent);
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Form& form;
    const std::string name;
    const Kind kind;
    Component* const parent;  // a panel or group box, or null for the window itself
    std::vector<Component*> children;  // bottom to top

    // Geometry, relative to the parent (or the window's client area).
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    bool enabled = true;

    std::string hint;
    int tag = 0;
    std::uint32_t color = colors::btnFace;  // panels, shapes, memos
    bool transparent = false;               // labels drawn over the scene
    Font font;
    TextAlign textAlign = TextAlign::Left;
    bool alignBottom = false;  // a label whose text sits on its bottom edge
    bool wordWrap = false;
    bool autoSizeText = false;  // a label that sizes itself to its text
    int textRoom = 0;           // such a label's widest: a longer text is drawn narrower (ui/fit.h)
    bool handPointer = false;   // shows the hand pointer on hover
    bool takesClicks = true;    // false: presses reach whatever lies beneath
    bool checked = false;       // radio buttons
    bool readOnly = false;      // memos
    bool alignRight = false;    // a memo aligned to the right-hand side of its window
    bool scrollBar = false;     // a memo with a vertical scroll bar
    int scrollTop = 0;          // how far (pixels) such a memo's text is scrolled up
    bool hourglass = false;     // shows the hourglass pointer on hover

    // Pictures. `picture` is the file last loaded, named as the game names it ("pict\ico7.ico"),
    // "design" for the picture the component was made with, or empty for a hot area.
    std::string picture;
    std::string designPicture;  // the window-design picture resource ("corr", "devka1")
    bool autoSize = false;      // takes the size of the picture loaded into it
    bool center = false;        // centres its picture

    // Shapes.
    std::uint32_t penColor = colors::black;
    int penWidth = 1;
    bool penDashed = false;
    bool circle = false;

    // Handlers.
    std::function<void(MouseButton, int, int)> onMouseDown;
    std::function<void()> onClick;

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& text);
    // A memo's lines (its text is the lines joined with "\n").
    std::vector<std::string> lines;
    std::string text() const;
    void setText(const std::string& text);

    // Loads a picture file; on failure the platform reports it and FileError is thrown.
    void loadPicture(const std::string& gameFile);
    // Gives the component back the picture of the window's design.
    void showDesignPicture();
    bool hasPicture() const { return !picture.empty(); }

    void show() { visible = true; }
    void hide() { visible = false; }
    void bringToFront();
    void sendToBack();
    void setBounds(int l, int t, int w, int h) { left = l; top = t; width = w; height = h; }
    void moveTo(int l, int t) { left = l; top = t; }

    // True when the component and every parent are visible.
    bool shown() const;
    // True for the kinds that are their own windows in a desktop toolkit: they always lie above
    // the pictures, labels and speed buttons of the same parent.
    bool windowed() const;
    // Position within the window's client area.
    int absLeft() const;
    int absTop() const;

private:
    std::string caption_;
};

class Timer {
public:
    Timer(Form& form, std::string name, int interval, bool enabled);
    Form& form;
    const std::string name;
    std::function<void()> onTimer;

    int interval() const { return interval_; }
    bool enabled() const { return enabled_; }
    // Enabling a running timer does not restart it; disabling and enabling does; a new interval
    // restarts a running timer.
    void setEnabled(bool on);
    void setInterval(int ms);
    void start() { setEnabled(true); }
    void stop() { setEnabled(false); }

    // Backends keep their bookkeeping here (the virtual clock's due time, a toolkit timer).
    long long due = 0;
    void* native = nullptr;

private:
    int interval_;
    bool enabled_;
};

struct MenuItem {
    std::string name;     // component name, such as "N6"
    std::string caption;  // "Посмотреть"
    std::function<void()> onClick;
};

class Menu {
public:
    Menu(Form& form, std::string name) : form(form), name(std::move(name)) {}
    Form& form;
    const std::string name;
    std::vector<MenuItem> items;
    int x = 0, y = 0;  // where it opens, in the window's client area
    void popup(int atX, int atY);
};

class Form {
public:
    Form(App& app, std::string name, int clientWidth, int clientHeight);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    App& app;
    const std::string name;
    std::string caption;
    int left = 0, top = 0;
    int clientWidth, clientHeight;
    std::uint32_t color = colors::btnFace;
    bool borderless = false;
    bool stayOnTop = false;
    bool fixedSize = false;
    std::string designIcon;  // the window's icon resource
    // A window that stands centred on the main window, wherever the main window is now: it is
    // centred again whenever it is shown and whenever the main window moves.
    bool followsMain = false;
    // The window system's frame around the client area (zero until the backend knows it); left and
    // top are those of the frame's outer corner.
    struct Frame {
        int left = 0, top = 0, right = 0, bottom = 0;
    } frame;
    int outerWidth() const { return frame.left + clientWidth + frame.right; }
    int outerHeight() const { return frame.top + clientHeight + frame.bottom; }

    bool visible() const { return visible_; }
    bool enabled() const { return enabled_; }
    bool minimized() const { return minimized_; }

    // Showing runs the show handler (FormShow) each time the window goes from hidden to shown.
    void show();
    void hide();
    void setEnabled(bool on);
    void minimize();
    void restore();
    // Places the window in the middle of the screen, or centred on another window.
    void centerOnScreen();
    void centerOn(const Form& other);

    virtual void FormShow() {}
    virtual void FormActivate() {}
    // A character typed while the window has the focus (UTF-8, one character; "\x1b" for Esc).
    virtual void keyPress(const std::string&) {}

    Component& add(const std::string& name, Kind kind, Component* parent = nullptr);
    Component& add(const std::string& name, Kind kind, int l, int t, int w, int h, Component* parent = nullptr);
    Timer& addTimer(const std::string& name, int interval, bool enabled);
    Menu& addMenu(const std::string& name);

    Component* find(const std::string& name) const;
    Timer* findTimer(const std::string& name) const;
    Menu* findMenu(const std::string& name) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<Timer>>& timers() const { return timers_; }
    std::vector<Menu*> menus() const {
        std::vector<Menu*> out;
        for (auto& m : menus_) out.push_back(m.get());
        return out;
    }

    // Top-level components, bottom to top.
    std::vector<Component*> stack;
    // Siblings in painting order, bottom to top: pictures, labels and speed buttons in their stack
    // order, then the windowed kinds in theirs.
    static std::vector<Component*> paintOrder(const std::vector<Component*>& siblings);
    // The topmost shown component at a client-area point that takes clicks (or any shown one when
    // forClicks is false, for hints and the hand pointer); null over the bare window.
    Component* hitTest(int x, int y, bool forClicks = true) const;

    Backend& backend() const;

private:
    bool visible_ = false;
    bool enabled_ = true;
    bool minimized_ = false;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<Menu>> menus_;
};

}  // namespace ui
