// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/web/page_calls.h"

#include <emscripten.h>

// Strings cross as UTF-8 pointer and length; pixel data as a pointer into the module's memory,
// which the page copies before the call returns.

EM_JS(void, druven_window, (int id, const char* name, const char* caption, int left, int top, int width, int height,
                            int flags, int layer, int raised),
      { Druven.window(id, UTF8ToString(name), UTF8ToString(caption), left, top, width, height, flags, layer, raised); });
// The drawing calls carry no window id, so they act on the window named here; they belong between
// this call and druven_end_paint.
EM_JS(void, druven_begin_paint, (int id), { Druven.beginPaint(id); });
EM_JS(void, druven_end_paint, (), { Druven.endPaint(); });
EM_JS(void, druven_save, (), { Druven.save(); });
EM_JS(void, druven_restore, (), { Druven.restore(); });
// Canvas translations add up: a move by 10 and then one by 5 puts the origin at 15.
EM_JS(void, druven_translate, (int x, int y), { Druven.ctx.translate(x, y); });
// The new path is begun first because a canvas keeps adding to its current path; without that,
// rectangles left from earlier calls would join the clip. A canvas clip also intersects the one in
// force, so a second call can narrow the area but not widen it.
EM_JS(void, druven_clip, (int x, int y, int w, int h), {
    const c = Druven.ctx;
    c.beginPath();
    c.rect(x, y, w, h);
    c.clip();
});
EM_JS(void, druven_fill_rect, (int x, int y, int w, int h, int rgb), { Druven.fillRect(x, y, w, h, rgb); });
EM_JS(void, druven_draw_picture, (int n, int x, int y, double opacity), { Druven.drawPicture(n, x, y, opacity); });
EM_JS(void, druven_font, (int px, int bold, int italic, int mono, int condensed), { Druven.font(px, bold, italic, mono, condensed); });
// The length counts UTF-8 bytes, not characters, and reading ends there or at an earlier zero
// byte.
EM_JS(double, druven_text_width, (const char* text, int len), {
    return Druven.textWidth(UTF8ToString(text, len));
});
EM_JS(void, druven_fill_text, (const char* text, int len, double x, double y, int rgb), {
    Druven.fillText(UTF8ToString(text, len), x, y, rgb);
});
EM_JS(void, druven_shape, (int ellipse, double x, double y, double w, double h, int fill, int fillRgb, int pen, int penRgb,
                           double penWidth, int dashed),
      { Druven.shape(ellipse, x, y, w, h, fill, fillRgb, pen, penRgb, penWidth, dashed); });
EM_JS(void, druven_arc, (double x, double y, double w, double h, double start, double span, int rgb),
      { Druven.arc(x, y, w, h, start, span, rgb); });
// Four bytes a pixel, so a 2 by 2 picture takes 16. The slice is a copy of its own, not a view
// into the module's memory, so the caller may free or reuse its buffer afterwards.
EM_JS(void, druven_picture, (int n, int w, int h, const void* rgba), { Druven.picture(n, w, h, HEAPU8.slice(rgba, rgba + w * h * 4)); });
// An empty slot comes as width 0 with a null pointer: the slice then runs from 0 to 0 and gives an
// empty array.
EM_JS(void, druven_pointer_slot, (int w, int h, const void* rgba, int hx, int hy),
      { Druven.pointerSlot(w, h, HEAPU8.slice(rgba, rgba + w * h * 4), hx, hy); });
EM_JS(void, druven_program_pointer, (int custom), { Druven.programPointer(!!custom); });
EM_JS(void, druven_hover, (int id, int pointer, const char* hint, int x, int y, int w, int h),
      { Druven.hover(id, pointer, UTF8ToString(hint), x, y, w, h); });
// Splitting an empty string gives one empty caption, not an empty list; that is what arrives when
// a menu is dismissed with number 0.
EM_JS(void, druven_popup_menu, (int menu, int id, int x, int y, const char* captions),
      { Druven.popupMenu(menu, id, x, y, UTF8ToString(captions).split("\n")); });
// The C++ caller is suspended here until the page's promise settles, while the browser goes on
// delivering events. Calls can therefore enter the module during a box, which is why the backend
// holds its inBox_ flag around this one. The text is turned into a script string before the wait
// begins.
EM_ASYNC_JS(int, druven_box, (int kind, const char* text), { return await Druven.box(kind, UTF8ToString(text)); });
EM_JS(void, druven_timer_start, (int timer, int interval), { Druven.timerStart(timer, interval); });
EM_JS(void, druven_timer_stop, (int timer), { Druven.timerStop(timer); });
EM_JS(void, druven_midi_open, (const char* bytes, int len), { Druven.music.open(HEAPU8.slice(bytes, bytes + len)); });
EM_JS(void, druven_midi_close, (), { Druven.music.close(); });
EM_JS(void, druven_midi_play, (), { Druven.music.play(); });
EM_JS(void, druven_midi_stop, (), { Druven.music.stop(); });
EM_JS(void, druven_midi_rewind, (), { Druven.music.rewind(); });
// The name ends at its first zero byte, but the contents go by length and may hold zeros.
EM_JS(void, druven_keep, (const char* name, const char* bytes, int len),
      { Druven.store.keep(UTF8ToString(name), HEAPU8.slice(bytes, bytes + len)); });
EM_JS(void, druven_forget, (const char* name), { Druven.store.forget(UTF8ToString(name)); });
EM_JS(void, druven_ended, (), { Druven.ended(); });

namespace ui::web::page {

namespace {
// Drops the top byte, so the page gets a plain 24-bit colour that is not negative: 0xFF102030
// becomes 0x102030.
int i(std::uint32_t rgb) { return int(rgb & 0xFFFFFF); }
}  // namespace

void window(int id, const std::string& name, const std::string& caption, const WindowLook& l) {
    // One bit for each state, from visible in bit 0 to active in bit 4; a visible, enabled, active
    // window gives 1 + 4 + 16 = 21. The page has to read the bits in this same order.
    const int flags = int(l.visible) | int(l.minimized) << 1 | int(l.enabled) << 2 | int(l.borderless) << 3 |
                      int(l.active) << 4;
    druven_window(id, name.c_str(), caption.c_str(), l.left, l.top, l.width, l.height, flags, l.layer, l.raised);
}

void beginPaint(int id) { druven_begin_paint(id); }
void endPaint() { druven_end_paint(); }
void save() { druven_save(); }
void restore() { druven_restore(); }
void translate(int x, int y) { druven_translate(x, y); }
void clip(int x, int y, int w, int h) { druven_clip(x, y, w, h); }
void fillRect(int x, int y, int w, int h, std::uint32_t rgb) {
    // A rectangle with no area is dropped here, and so is one of negative size, which a canvas
    // would extend the other way.
    if (w > 0 && h > 0) druven_fill_rect(x, y, w, h, i(rgb));
}
void drawPicture(int n, int x, int y, double opacity) { druven_draw_picture(n, x, y, opacity); }
void font(int pixelSize, bool bold, bool italic, bool mono, bool condensed) {
    druven_font(pixelSize, bold, italic, mono, condensed);
}
double textWidth(const std::string& text) { return druven_text_width(text.data(), int(text.size())); }
void fillText(const std::string& text, double x, double baseline, std::uint32_t rgb) {
    if (!text.empty()) druven_fill_text(text.data(), int(text.size()), x, baseline, i(rgb));
}
void shape(bool ellipse, double x, double y, double w, double h, bool fill, std::uint32_t fillRgb, bool pen,
           std::uint32_t penRgb, double penWidth, bool dashed) {
    // Both colours cross even when the fill or the pen is off; the two flags tell which of them
    // count.
    druven_shape(ellipse, x, y, w, h, fill, i(fillRgb), pen, i(penRgb), penWidth, dashed);
}
void arc(double x, double y, double w, double h, double start, double span, std::uint32_t rgb) {
    druven_arc(x, y, w, h, start, span, i(rgb));
}
void picture(int number, int width, int height, const std::uint8_t* rgba) { druven_picture(number, width, height, rgba); }
void pointerSlot(int width, int height, const std::uint8_t* rgba, int hotX, int hotY) {
    druven_pointer_slot(width, height, rgba, hotX, hotY);
}
void programPointer(bool custom) { druven_program_pointer(custom); }
void hover(int id, int pointer, const std::string& hint, int x, int y, int w, int h) {
    druven_hover(id, pointer, hint.c_str(), x, y, w, h);
}
void popupMenu(int menu, int id, int x, int y, const std::vector<std::string>& captions) {
    std::string joined;
    // Captions cross as one string with a line break between them, "Open" and "Quit" as
    // "Open\nQuit". A caption must not hold a line break itself, or the page would split it into
    // two entries and the indexes it sends back would shift.
    for (const std::string& c : captions) joined += (joined.empty() ? "" : "\n") + c;
    druven_popup_menu(menu, id, x, y, joined.c_str());
}
// Returns once the box is answered, with any nonzero answer as true. The kind crosses as its
// number, so the values of BoxKind must match the page's.
bool box(BoxKind kind, const std::string& text) { return druven_box(int(kind), text.c_str()) != 0; }
void timerStart(int timer, int interval) { druven_timer_start(timer, interval); }
void timerStop(int timer) { druven_timer_stop(timer); }
void midiOpen(const std::string& bytes) { druven_midi_open(bytes.data(), int(bytes.size())); }
void midiClose() { druven_midi_close(); }
void midiPlay() { druven_midi_play(); }
void midiStop() { druven_midi_stop(); }
void midiRewind() { druven_midi_rewind(); }
void keep(const std::string& name, const std::string& bytes) { druven_keep(name.c_str(), bytes.data(), int(bytes.size())); }
void forget(const std::string& name) { druven_forget(name.c_str()); }
void ended() { druven_ended(); }

}  // namespace ui::web::page
