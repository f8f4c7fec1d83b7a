// SPDX-License-Identifier: GPL-3.0-or-later
// What the web backend asks of its page (druven.js): the windows' places and stacking, drawing
// on a window's canvas, the pointer, hints, popup menus, boxes, timers, music, and keeping the
// saved game. Each call is one function of the page's `Druven` object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui::web::page {

// ---- Windows ----
struct WindowLook {
    int left, top, width, height;
    bool visible, minimized, enabled, borderless, active;
    int layer;  // 0 ordinary, 1 stays on top
    int raised;  // the later a window was raised, the higher it lies in its layer
};
void window(int id, const std::string& name, const std::string& caption, const WindowLook& look);

// ---- Drawing on a window's canvas, in the window's client-area pixels ----
void beginPaint(int id);
void endPaint();
void save();
void restore();
void translate(int x, int y);
void clip(int x, int y, int w, int h);
void fillRect(int x, int y, int w, int h, std::uint32_t rgb);
void drawPicture(int picture, int x, int y, double opacity);
// The font for what follows: pixel size, bold, italic, the fixed-width face, and condensed (the
// narrower face).
void font(int pixelSize, bool bold, bool italic, bool mono, bool condensed);
double textWidth(const std::string& text);
void fillText(const std::string& text, double x, double baseline, std::uint32_t rgb);
// Shapes with a pen: a rectangle or ellipse in a box, filled and outlined, smoothed.
void shape(bool ellipse, double x, double y, double w, double h, bool fill, std::uint32_t fillRgb, bool pen,
           std::uint32_t penRgb, double penWidth, bool dashed);
// An arc of an ellipse in a box, from a start angle over a span (degrees, counter-clockwise).
void arc(double x, double y, double w, double h, double start, double span, std::uint32_t rgb);

// ---- Pictures (R, G, B, A bytes, row by row): handed to the page once, then drawn by number ----
void picture(int number, int width, int height, const std::uint8_t* rgba);

// ---- The pointer ----
// The picture of the custom pointer slot (R, G, B, A bytes) with its hot spot, or none (width 0).
void pointerSlot(int width, int height, const std::uint8_t* rgba, int hotX, int hotY);
void programPointer(bool custom);
// The pointer over a window (0 the ordinary one, 1 the hand, 2 the hourglass) and the hint of
// what lies under it (empty for none), given with the place it belongs to.
void hover(int id, int pointer, const std::string& hint, int x, int y, int w, int h);

// ---- Popup menus: the captions, at a point of a window ----
void popupMenu(int menu, int id, int x, int y, const std::vector<std::string>& captions);

// ---- Boxes: the page's dialog, the game waiting for the answer ----
enum class BoxKind { Message = 0, Confirm = 1, Error = 2 };
bool box(BoxKind kind, const std::string& text);

// ---- Timers on the page's clock ----
void timerStart(int timer, int interval);
void timerStop(int timer);

// ---- Music ----
void midiOpen(const std::string& bytes);
void midiClose();
void midiPlay();
void midiStop();
void midiRewind();

// ---- The saved game's store ----
void keep(const std::string& name, const std::string& bytes);
void forget(const std::string& name);

// ---- The end ----
void ended();

}  // namespace ui::web::page
