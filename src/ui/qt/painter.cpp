// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt/painter.h"

#include <fontconfig/fontconfig.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "ui/app.h"
#include "ui/component.h"
#include "ui/decode/pictures.h"
#include "ui/design.h"
#include "ui/files.h"
#include "ui/fit.h"
#include "ui/qt/font_config.h"
#include "ui/qt/images.h"

namespace fs = std::filesystem;

namespace ui::qt {

namespace {

QColor rgb(std::uint32_t c) { return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)); }

const QColor kFace = rgb(colors::btnFace);
const QColor kShadow(128, 128, 128);
const QColor kDarkShadow(64, 64, 64);
const QColor kHighlight(255, 255, 255);
const QColor kGrayText(128, 128, 128);

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

QFont qfont(const Font& f) {
    FontsAhead::await();
    QFont font(qs(f.family));
    font.setPixelSize(std::max(1, f.pixelSize));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    if (f.condensed) font.setStretch(QFont::Condensed);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// How far slanted letters reach past the advance of their line.
int italicOverhang(const Font& f, const QFontMetrics& fm) { return f.italic ? fm.height() / 6 : 0; }

// The window design was laid out for the narrow fonts of its time: a text that does not fit its box
// in the font asked for is set narrower, then a little smaller, rather than cut off (ui/fit.h).
Font fittedFont(const Font& font, const QStringList& lines, int width) {
    return ui::fitToRoom(font, width, [&](const Font& f) {
        const QFontMetrics fm(qfont(f));
        int w = 0;
        for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
        return w + italicOverhang(f, fm);
    });
}
QFont fitted(const Font& font, const QStringList& lines, int width) { return qfont(fittedFont(font, lines, width)); }

// The edge drawn around outlined letters, on every side.
constexpr int kOutline = 2;

// The room a radio button leaves its caption, right of its circle.
constexpr int kRadioCircle = 12;
constexpr int kRadioGap = 5;
int radioTextRoom(const Component& c) { return c.width - kRadioCircle - kRadioGap; }

// Choices that stand together are drawn in one face: when one of them needs a narrower face to
// fit, the others take it too.
QFont radioFont(const Component& c) {
    const std::vector<Component*>& siblings = c.parent ? c.parent->children : c.form.stack;
    Font narrowest = fittedFont(c.font, {qs(c.caption())}, radioTextRoom(c));
    for (const Component* s : siblings) {
        if (s == &c || s->kind != Kind::RadioButton || !s->visible) continue;
        const Font f = fittedFont(s->font, {qs(s->caption())}, radioTextRoom(*s));
        if (f.condensed && (!narrowest.condensed || f.pixelSize < narrowest.pixelSize)) narrowest = f;
    }
    return qfont(narrowest);
}

// The colour a component stands on: its parent's, or the window's.
QColor groundOf(const Component& c) { return c.parent ? rgb(c.parent->color) : rgb(c.form.color); }

// A line one game pixel wide along a row or a column, from a to b with both ends, in c. It is filled
// as a rectangle so that it covers whole game pixels at any display scale: a drawn line would be
// one screen pixel thin at a scale of 2 and leave the rest of its game pixels to what lies beneath.
void line(QPainter& p, QPoint a, QPoint b, const QColor& c) {
    p.fillRect(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))), c);
}
void line(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c) { line(p, QPoint(x1, y1), QPoint(x2, y2), c); }

// The outline a one-pixel pen draws for drawRect(r): the border of r grown by one pixel to the
// right and down.
void outline(QPainter& p, const QRect& r, const QColor& c) {
    const int l = r.left(), t = r.top(), rt = r.left() + r.width(), b = r.top() + r.height();
    line(p, l, t, rt, t, c);
    line(p, l, b, rt, b, c);
    line(p, l, t, l, b, c);
    line(p, rt, t, rt, b, c);
}

// A classic two-step raised or sunken edge around r.
void edge3d(QPainter& p, const QRect& r, bool raised) {
    const QColor outerTL = raised ? kHighlight : kShadow;
    const QColor outerBR = raised ? kDarkShadow : kHighlight;
    const QColor innerTL = raised ? kFace : kDarkShadow;
    const QColor innerBR = raised ? kShadow : kFace;
    auto box = [&](const QRect& b, const QColor& tl, const QColor& br) {
        line(p, b.left(), b.top(), b.right() - 1, b.top(), tl);
        line(p, b.left(), b.top(), b.left(), b.bottom() - 1, tl);
        line(p, b.left(), b.bottom(), b.right(), b.bottom(), br);
        line(p, b.right(), b.top(), b.right(), b.bottom(), br);
    };
    box(r, outerTL, outerBR);
    box(r.adjusted(1, 1, -1, -1), innerTL, innerBR);
}

// A one-pixel raised or lowered line box (panels, bevels).
void edge1(QPainter& p, const QRect& r, bool raised) {
    const QColor tl = raised ? kHighlight : kShadow;
    const QColor br = raised ? kShadow : kHighlight;
    line(p, r.left(), r.top(), r.right(), r.top(), tl);
    line(p, r.left(), r.top(), r.left(), r.bottom(), tl);
    line(p, r.left(), r.bottom(), r.right(), r.bottom(), br);
    line(p, r.right(), r.top(), r.right(), r.bottom(), br);
}

void text(QPainter& p, const QRect& r, int flags, const QString& s, const QColor& color, bool enabled,
          const std::optional<QColor>& edge = std::nullopt) {
    if (edge && enabled) {
        // The letters drawn over and over, shifted up to two pixels every way, make their edge.
        p.setPen(*edge);
        for (int dy = -kOutline; dy <= kOutline; ++dy)
            for (int dx = -kOutline; dx <= kOutline; ++dx)
                if ((dx || dy) && std::abs(dx) + std::abs(dy) < 2 * kOutline) p.drawText(r.translated(dx, dy), flags, s);
    }
    if (!enabled) {
        p.setPen(kHighlight);
        p.drawText(r.translated(1, 1), flags, s);
        p.setPen(kGrayText);
    } else {
        p.setPen(color);
    }
    p.drawText(r, flags, s);
}

int alignFlags(TextAlign a) {
    switch (a) {
    case TextAlign::Center: return Qt::AlignHCenter;
    case TextAlign::Right: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

void drawPicture(QPainter& p, const Component& c, const QImage& img, QPoint offset = {}) {
    QPoint at(0, 0);
    if (c.center) at = QPoint((c.width - img.width()) / 2, (c.height - img.height()) / 2);
    p.drawImage(at + offset, img);
}

// A design picture the program does not hold: a plain frame where it would stand.
void missingDesign(QPainter& p, const Component& c) {
    p.setPen(QPen(kShadow, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, std::max(0, c.width - 1), std::max(0, c.height - 1));
}

void paintImage(QPainter& p, const Component& c, PictureCache& pics) {
    if (!c.hasPicture()) return;  // a hot area shows nothing
    if (const QImage* img = pics.of(c))
        drawPicture(p, c, *img);
    else if (c.picture == "design")
        missingDesign(p, c);
}

void paintLabel(QPainter& p, const Component& c) {
    const QString s = qs(c.caption());
    p.setFont(textFont(c));
    QRect r(0, 0, c.width, c.height);
    if (c.autoSizeText) r = QRect(QPoint(0, 0), labelTextSize(c));
    if (!c.transparent) p.fillRect(r, c.color == colors::btnFace ? groundOf(c) : rgb(c.color));
    if (s.isEmpty()) return;
    int flags = Qt::TextExpandTabs;
    if (c.autoSizeText) {
        // A line set smaller to fit keeps its place on the line it was given.
        flags |= Qt::AlignLeft | (c.alignBottom ? Qt::AlignBottom : Qt::AlignVCenter);
    } else {
        flags |= alignFlags(c.textAlign) | (c.alignBottom ? Qt::AlignBottom : Qt::AlignTop);
        if (c.wordWrap) flags |= Qt::TextWordWrap;
    }
    std::optional<QColor> edge;
    if (c.font.outlined) {
        edge = rgb(c.font.outlineColor);
        if (!c.autoSizeText) r.adjust(kOutline, kOutline, -kOutline, -kOutline);
    }
    text(p, r, flags, s, rgb(c.font.color), c.enabled, edge);
}

void paintButton(QPainter& p, const Component& c, bool down) {
    const QRect r(0, 0, c.width, c.height);
    p.fillRect(r, kFace);
    if (down) {
        outline(p, r.adjusted(0, 0, -1, -1), kDarkShadow);
        outline(p, r.adjusted(1, 1, -2, -2), kShadow);
    } else {
        edge3d(p, r, true);
    }
    const QRect inner = r.adjusted(2, 2, -2, -2).translated(down ? 1 : 0, down ? 1 : 0);
    p.setFont(textFont(c));
    text(p, inner, Qt::AlignCenter | Qt::TextShowMnemonic, qs(c.caption()), rgb(c.font.color), c.enabled);
}

void paintSpeedButton(QPainter& p, const Component& c, PictureCache& pics, bool down) {
    const QRect r(0, 0, c.width, c.height);
    p.fillRect(r, kFace);
    edge3d(p, r, !down);
    const QImage* img = c.hasPicture() ? pics.of(c) : nullptr;
    if (img) {
        const QPoint at((c.width - img->width()) / 2 + (down ? 1 : 0), (c.height - img->height()) / 2 + (down ? 1 : 0));
        if (!c.enabled) p.setOpacity(0.4);
        p.drawImage(at, *img);
        p.setOpacity(1.0);
    } else if (!c.caption().empty()) {
        p.setFont(qfont(c.font));
        text(p, r, Qt::AlignCenter, qs(c.caption()), rgb(c.font.color), c.enabled);
    } else if (c.picture == "design") {
        missingDesign(p, c);
    }
}

void paintRadio(QPainter& p, const Component& c) {
    p.fillRect(QRect(0, 0, c.width, c.height), c.color == colors::btnFace ? groundOf(c) : rgb(c.color));
    const int d = kRadioCircle;
    const int y = (c.height - d) / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(kShadow);
    p.setBrush(c.enabled ? kHighlight : kFace);
    p.drawEllipse(QRectF(0.5, y + 0.5, d - 1, d - 1));
    p.setPen(kDarkShadow);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(1.5, y + 1.5, d - 3, d - 3), 45 * 16, 180 * 16);
    if (c.checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.enabled ? QColor(Qt::black) : kGrayText);
        p.drawEllipse(QRectF(4, y + 4, 4, 4));
    }
    p.restore();
    const QRect tr(d + kRadioGap, 0, radioTextRoom(c), c.height);
    p.setFont(textFont(c));
    text(p, tr, Qt::AlignLeft | Qt::AlignVCenter, qs(c.caption()), rgb(c.font.color), c.enabled);
}

void paintGroupBox(QPainter& p, const Component& c) {
    const QRect r(0, 0, c.width, c.height);
    p.fillRect(r, rgb(c.color));
    const QFont f = qfont(c.font);
    p.setFont(f);
    const QFontMetrics fm(f);
    const int top = fm.height() / 2;
    const QRect frame(0, top, c.width - 1, c.height - top - 1);
    outline(p, frame.adjusted(0, 0, -1, -1), kShadow);
    outline(p, frame.adjusted(1, 1, 0, 0), kHighlight);
    const QString s = qs(c.caption());
    if (!s.isEmpty()) {
        const QRect tr(8, 0, fm.horizontalAdvance(s) + 4, fm.height());
        p.fillRect(tr, rgb(c.color));
        text(p, tr, Qt::AlignCenter, s, rgb(c.font.color), c.enabled);
    }
}

// The text area of a memo, inside its edge and left of its scroll bar.
QRect memoInner(const Component& c) {
    return QRect(0, 0, c.width, c.height).adjusted(4, 3, c.scrollBar ? -4 - kMemoScrollBarWidth : -4, -3);
}

int memoTextHeight(const Component& c) {
    const QRect inner = memoInner(c);
    const QFontMetrics fm(qfont(c.font));
    return fm.boundingRect(QRect(0, 0, inner.width(), 1 << 20), Qt::AlignLeft | Qt::TextWordWrap | Qt::TextExpandTabs,
                           qs(c.text()))
        .height();
}

void paintScrollBar(QPainter& p, const Component& c) {
    const QRect trough(c.width - 2 - kMemoScrollBarWidth, 2, kMemoScrollBarWidth, c.height - 4);
    p.fillRect(trough, QColor(224, 224, 224));
    const auto [top, height] = memoScrollThumb(c);
    const QRect thumb(trough.left(), top, trough.width(), height);
    p.fillRect(thumb, kFace);
    edge3d(p, thumb, true);
}

void paintMemo(QPainter& p, const Component& c) {
    const QRect r(0, 0, c.width, c.height);
    p.fillRect(r, rgb(c.color));
    edge3d(p, r, false);
    QRect inner = memoInner(c);
    if (c.wordWrap) {
        p.setFont(qfont(c.font));
    } else {
        QStringList lines;
        for (const std::string& l : c.lines) lines << qs(l);
        p.setFont(fitted(c.font, lines, inner.width()));
    }
    p.save();
    p.setClipRect(inner, Qt::IntersectClip);
    int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs;
    if (c.wordWrap) flags |= Qt::TextWordWrap;
    p.setPen(rgb(c.font.color));
    if (c.scrollBar) {
        const int scrolled = std::clamp(c.scrollTop, 0, memoScrollRange(c));
        inner = QRect(inner.left(), inner.top() - scrolled, inner.width(), std::max(inner.height(), memoTextHeight(c)));
    }
    p.drawText(inner, flags, qs(c.text()));
    p.restore();
    if (c.scrollBar) paintScrollBar(p, c);
}

void paintPanel(QPainter& p, const Component& c) {
    const QRect r(0, 0, c.width, c.height);
    p.fillRect(r, rgb(c.color));
    edge1(p, r.adjusted(0, 0, -1, -1), true);
    if (!c.caption().empty()) {
        p.setFont(qfont(c.font));
        text(p, r, Qt::AlignCenter, qs(c.caption()), rgb(c.font.color), c.enabled);
    }
}

void paintBevel(QPainter& p, const Component& c) { edge1(p, QRect(0, 0, c.width - 1, c.height - 1), false); }

void paintShape(QPainter& p, const Component& c) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(rgb(c.penColor), std::max(1, c.penWidth), c.penDashed ? Qt::DashLine : Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(rgb(c.color));
    const double half = std::max(1, c.penWidth) / 2.0;
    QRectF box(0, 0, c.width, c.height);
    if (c.circle) {
        const double d = std::min(c.width, c.height);
        box = QRectF((c.width - d) / 2, (c.height - d) / 2, d, d);
    }
    box.adjust(half, half, -half, -half);
    if (c.circle)
        p.drawEllipse(box);
    else
        p.drawRect(box);
    p.restore();
}

void paintSiblings(QPainter& p, const std::vector<Component*>& siblings, PictureCache& pics, const PaintState& st);

void paintComponent(QPainter& p, const Component& c, PictureCache& pics, const PaintState& st) {
    if (!c.visible) return;
    p.save();
    p.translate(c.left, c.top);
    // A label that sizes itself to its text is as large as its text; everything else keeps to its box.
    if (!(c.kind == Kind::Label && c.autoSizeText)) p.setClipRect(QRect(0, 0, c.width, c.height), Qt::IntersectClip);
    const bool down = st.pressed == &c;
    switch (c.kind) {
    case Kind::Image: paintImage(p, c, pics); break;
    case Kind::Label: paintLabel(p, c); break;
    case Kind::Button: paintButton(p, c, down); break;
    case Kind::SpeedButton: paintSpeedButton(p, c, pics, down); break;
    case Kind::RadioButton: paintRadio(p, c); break;
    case Kind::Memo: paintMemo(p, c); break;
    case Kind::Panel: paintPanel(p, c); break;
    case Kind::Shape: paintShape(p, c); break;
    case Kind::Bevel: paintBevel(p, c); break;
    case Kind::GroupBox: paintGroupBox(p, c); break;
    }
    paintSiblings(p, c.children, pics, st);
    p.restore();
}

// True when a picture higher in the stack hides the whole of what order[i] would draw: a picture
// without transparency over its box.
bool hiddenAbove(const std::vector<Component*>& order, size_t i, PictureCache& pics) {
    const Component& c = *order[i];
    if (c.kind == Kind::Label && c.autoSizeText) return false;
    const QRect box(c.left, c.top, c.width, c.height);
    if (box.isEmpty()) return false;
    for (size_t j = i + 1; j < order.size(); ++j) {
        const Component& s = *order[j];
        if (!s.visible || s.kind != Kind::Image || !s.hasPicture()) continue;
        const QImage* img = pics.of(s);
        if (!img || img->hasAlphaChannel()) continue;
        QPoint at(s.left, s.top);
        if (s.center) at += QPoint((s.width - img->width()) / 2, (s.height - img->height()) / 2);
        const QRect drawn = QRect(at, img->size()) & QRect(s.left, s.top, s.width, s.height);
        if (drawn.contains(box)) return true;
    }
    return false;
}

// The part of the window a component may paint, its children aside: its box, or for a label that
// sizes itself to its text (and is not held to a box), its text with a margin for the ink that
// reaches past it.
QRect drawnArea(const Component& c) {
    const QPoint at(c.absLeft(), c.absTop());
    if (!(c.kind == Kind::Label && c.autoSizeText)) return QRect(at, QSize(c.width, c.height));
    const int ink = std::max(2, c.font.pixelSize / 6);
    return QRect(at, labelTextSize(c)).adjusted(-ink, -ink, ink, ink);
}

void paintSiblings(QPainter& p, const std::vector<Component*>& siblings, PictureCache& pics, const PaintState& st) {
    const std::vector<Component*> order = Form::paintOrder(siblings);
    for (size_t i = 0; i < order.size(); ++i) {
        // Children paint within their parent's box: outside the part being painted, neither draws.
        if (!order[i]->visible || (st.area && !st.area->intersects(drawnArea(*order[i])))) continue;
        if (!hiddenAbove(order, i, pics)) paintComponent(p, *order[i], pics, st);
    }
}

long long mtimeOf(const fs::path& path, std::error_code& ec) {
    return fs::last_write_time(path, ec).time_since_epoch().count();
}

std::optional<QImage> decodeFile(const fs::path& path) { return toImage(decodePicture(path)); }

std::optional<QImage> decodeDesign(const std::string& name) {
    const DesignPicture* d = findDesignPicture(name, languageFolder());
    if (!d) return std::nullopt;
    return designImage(*d);
}

}  // namespace

// ---- Fonts ----

struct FontsAhead::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool applicationMade = false;
    bool leaving = false;  // the application will not be made, or is going
    bool done = false;
};

namespace {

// The fonts being read ahead, while they are; the first text waits for them.
std::mutex aheadMutex;
std::shared_ptr<FontsAhead::State> aheadState;
std::atomic<bool> aheadPending{false};

}  // namespace

FontsAhead::FontsAhead() : state_(std::make_shared<State>()) {
    {
        std::lock_guard lock(aheadMutex);
        aheadState = state_;
        aheadPending = true;
    }
    thread_ = std::thread([s = state_] {
        std::unique_lock lock(s->mutex);
        s->changed.wait(lock, [&] { return s->applicationMade || s->leaving; });
        if (!s->leaving) {
            lock.unlock();
            // Read once the application exists, so as not to slow its making down. Qt reads the
            // configuration through the same library, which keeps what was read: the game's own
            // where its faces are installed, else the system's.
            if (!useGameFontConfiguration()) FcInit();
            QFontDatabase::families();
            lock.lock();
        }
        s->done = true;
        s->changed.notify_all();
    });
}

FontsAhead::~FontsAhead() { finish(); }

void FontsAhead::finish() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->leaving = true;
        state_->changed.notify_all();
    }
    thread_.join();
    std::lock_guard lock(aheadMutex);
    if (aheadState == state_) {
        aheadState.reset();
        aheadPending = false;
    }
}

void FontsAhead::applicationMade() {
    std::lock_guard lock(state_->mutex);
    state_->applicationMade = true;
    state_->changed.notify_all();
}

void FontsAhead::await() {
    if (!aheadPending.load(std::memory_order_acquire)) return;
    std::shared_ptr<State> s;
    {
        std::lock_guard lock(aheadMutex);
        s = aheadState;
    }
    if (!s) return;
    {
        std::unique_lock lock(s->mutex);
        s->changed.wait(lock, [&] { return s->done || !s->applicationMade; });
        if (!s->done) return;  // nothing can be listed before the application exists
    }
    std::lock_guard lock(aheadMutex);
    if (aheadState == s) aheadPending = false;
}

// ---- Pictures ----

PicturesAhead::PicturesAhead(const GameFiles& files, const std::vector<std::string>& gameFiles,
                             const std::vector<std::string>& designs, int threads) {
    auto queue = std::make_shared<Queue>();
    for (const std::string& gameFile : gameFiles) {
        auto path = files.resolve(gameFile);
        if (!path || files_.count(path->string())) continue;
        std::packaged_task<File()> task([path = *path] {
            File f;
            std::error_code size, time;
            f.size = fs::file_size(path, size);
            f.mtime = mtimeOf(path, time);
            f.found = !size && !time;
            if (f.found) {
                const auto bytes = readWholeFile(path);
                f.decoded = bytes.has_value();
                if (f.decoded) f.image = toImage(decodePictureData(*bytes));
            }
            return f;
        });
        files_.emplace(path->string(), task.get_future());
        queue->jobs.emplace_back(std::move(task));
    }
    for (const std::string& name : designs) {
        if (designs_.count(name)) continue;
        std::packaged_task<std::optional<QImage>()> task([name] { return decodeDesign(name); });
        designs_.emplace(name, task.get_future());
        queue->jobs.emplace_back(std::move(task));
    }
    const int n = std::clamp(threads, 1, std::max(1, int(queue->jobs.size())));
    for (int i = 0; i < n; ++i)
        threads_.emplace_back([queue] {
            for (;;) {
                std::packaged_task<void()> job;
                {
                    std::lock_guard lock(queue->mutex);
                    if (queue->next == queue->jobs.size()) return;
                    job = std::move(queue->jobs[queue->next++]);
                }
                job();
            }
        });
}

PicturesAhead::~PicturesAhead() {
    for (std::thread& t : threads_) t.join();
}

std::optional<PicturesAhead::File> PicturesAhead::takeFile(const std::string& path) {
    auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    File f = it->second.get();
    files_.erase(it);
    return f;
}

std::optional<std::optional<QImage>> PicturesAhead::takeDesign(const std::string& name) {
    auto it = designs_.find(name);
    if (it == designs_.end()) return std::nullopt;
    std::optional<QImage> img = it->second.get();
    designs_.erase(it);
    return img;
}

const QImage* PictureCache::load(const std::string& gameFile) {
    const Entry*& loaded = loaded_[gameFile];
    loaded = nullptr;
    auto path = files_.resolve(gameFile);
    if (!path) return nullptr;
    std::error_code ec;
    auto size = fs::file_size(*path, ec);
    if (ec) {
        path = files_.resolveAgain(gameFile, *path);
        if (!path) return nullptr;
        size = fs::file_size(*path, ec);
        if (ec) return nullptr;
    }
    const long long mtime = mtimeOf(*path, ec);
    if (ec) return nullptr;
    const std::string key = path->string();
    auto it = files_decoded_.find(key);
    if (it == files_decoded_.end() || it->second.size != size || it->second.mtime != mtime) {
        std::optional<PicturesAhead::File> ahead = ahead_ ? ahead_->takeFile(key) : std::nullopt;
        if (ahead && ahead->found && ahead->decoded && ahead->size == size && ahead->mtime == mtime)
            it = files_decoded_.insert_or_assign(key, Entry{size, mtime, std::move(ahead->image)}).first;
        else
            it = files_decoded_.insert_or_assign(key, Entry{size, mtime, decodeFile(*path)}).first;
    }
    loaded = &it->second;
    return it->second.image ? &*it->second.image : nullptr;
}

const QImage* PictureCache::file(const std::string& gameFile) {
    if (auto it = loaded_.find(gameFile); it != loaded_.end())
        return it->second && it->second->image ? &*it->second->image : nullptr;
    return load(gameFile);
}

const QImage* PictureCache::design(const std::string& name) {
    auto it = design_.find(name);
    if (it == design_.end()) {
        std::optional<std::optional<QImage>> ahead = ahead_ ? ahead_->takeDesign(name) : std::nullopt;
        it = design_.emplace(name, ahead ? std::move(*ahead) : decodeDesign(name)).first;
    }
    return it->second ? &*it->second : nullptr;
}

const QImage* PictureCache::of(const Component& c) {
    if (c.picture.empty()) return nullptr;
    if (c.picture == "design") return c.designPicture.empty() ? nullptr : design(c.designPicture);
    return file(c.picture);
}

// ---- Windows ----

QFont textFont(const Component& c) {
    const QString s = qs(c.caption());
    switch (c.kind) {
    case Kind::Label:
        if (c.autoSizeText) return fitted(c.font, s.split(QLatin1Char('\n')), c.textRoom);
        if (c.wordWrap) return qfont(c.font);
        return fitted(c.font, s.split(QLatin1Char('\n')), c.width - (c.font.outlined ? 2 * kOutline : 0));
    case Kind::Button: return fitted(c.font, {s}, c.width - 4);
    case Kind::RadioButton: return radioFont(c);
    default: return qfont(c.font);
    }
}

namespace {

QSize measuredLabelText(const Component& label) {
    const QString s = qs(label.caption());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs;
    // The label is as wide as its text in the face it is drawn in, and as high as in its own.
    const QFontMetrics own(qfont(label.font));
    if (s.isEmpty()) return QSize(0, own.height());
    const QRect high = own.boundingRect(QRect(0, 0, 100000, 100000), flags, s);
    if (label.textRoom <= 0) return QSize(high.width() + italicOverhang(label.font, own), high.height());
    const QFontMetrics fm(textFont(label));
    const QRect wide = fm.boundingRect(QRect(0, 0, 100000, 100000), flags, s);
    return QSize(wide.width() + italicOverhang(label.font, fm), high.height());
}

}  // namespace

// Measuring a text means laying it out; the windows ask for the same few captions at every tick of
// the game's clocks, so what was measured is kept (a few hundred texts at most).
QSize labelTextSize(const Component& label) {
    static std::unordered_map<std::string, QSize> measured;
    const Font& f = label.font;
    std::string key = label.caption();
    key += '\0';
    key += f.family;
    key += '\0';
    key += std::to_string(f.pixelSize);
    key += f.bold ? 'b' : '-';
    key += f.italic ? 'i' : '-';
    key += f.condensed ? 'c' : '-';
    key += f.outlined ? 'o' : '-';
    key += '\0';
    key += std::to_string(label.textRoom);
    key += '/';
    key += std::to_string(label.width);
    key += label.autoSizeText ? 'a' : '-';
    key += label.wordWrap ? 'w' : '-';
    if (auto it = measured.find(key); it != measured.end()) return it->second;
    const QSize size = measuredLabelText(label);
    if (measured.size() >= 512) measured.clear();
    measured.emplace(std::move(key), size);
    return size;
}

void paintForm(QPainter& p, const Form& form, PictureCache& pictures, const PaintState& state) {
    p.save();
    // On a screen scaled to more (or fewer) pixels than the game's, the pictures are enlarged
    // smoothly; at a scale of 1 they are drawn pixel for pixel.
    p.setRenderHint(QPainter::SmoothPixmapTransform, p.device() && p.device()->devicePixelRatioF() != 1.0);
    p.setClipRect(QRect(0, 0, form.clientWidth, form.clientHeight), Qt::IntersectClip);
    p.fillRect(QRect(0, 0, form.clientWidth, form.clientHeight), rgb(form.color));
    paintSiblings(p, form.stack, pictures, state);
    p.restore();
}

namespace {

void mix(std::size_t& h, std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }

// The pieces of these siblings and their children, as paintSiblings paints them: each within the
// box of the component it lies in (clip, in window coordinates; at is where that box begins).
void addPieces(const std::vector<Component*>& siblings, QPoint at, const QRect& clip, std::vector<Piece>& out) {
    for (const Component* c : Form::paintOrder(siblings)) {
        if (!c->visible || clip.isEmpty()) {
            out.push_back({c, QRect(), ownLookOf(*c)});
            addPieces(c->children, at, QRect(), out);
            continue;
        }
        const QPoint topLeft = at + QPoint(c->left, c->top);
        const QRect box(topLeft, QSize(c->width, c->height));
        out.push_back({c, drawnArea(*c) & clip, ownLookOf(*c)});
        addPieces(c->children, topLeft, box & clip, out);
    }
}

}  // namespace

std::vector<Piece> piecesOf(const Form& form) {
    std::vector<Piece> out;
    const QRect window(0, 0, form.clientWidth, form.clientHeight);
    std::size_t ground = 0;
    mix(ground, form.color);
    mix(ground, std::size_t(form.clientWidth) << 32 ^ std::size_t(form.clientHeight));
    out.push_back({nullptr, window, ground});
    addPieces(form.stack, QPoint(0, 0), window, out);
    return out;
}

QRegion changedArea(const std::vector<Piece>& before, const std::vector<Piece>& now) {
    if (before.size() != now.size() || now.empty() || before[0].look != now[0].look) return QRegion(now.empty() ? QRect() : now[0].area);
    QRegion changed;
    for (size_t i = 0; i < now.size(); ++i) {
        if (before[i].component != now[i].component) return QRegion(now[0].area);
        if (before[i].look == now[i].look && before[i].area == now[i].area) continue;
        changed += before[i].area;
        changed += now[i].area;
    }
    return changed;
}

// ---- The screen ----

FrameMetrics frameOf(const Form& form) {
    if (form.borderless) return {0, 0, 0, 0};
    return {4, 27, 4, 4};
}

namespace {

void paintFrame(QPainter& p, const Form& form, const QRect& outer, bool active) {
    p.fillRect(outer, kFace);
    edge3d(p, outer, true);
    const QRect bar(outer.left() + 4, outer.top() + 4, outer.width() - 8, 18);
    QLinearGradient g(bar.topLeft(), bar.topRight());
    g.setColorAt(0, active ? QColor(10, 36, 106) : QColor(128, 128, 128));
    g.setColorAt(1, active ? QColor(166, 202, 240) : QColor(192, 192, 192));
    p.fillRect(bar, g);
    QFont f("Sans");
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(active ? Qt::white : QColor(212, 208, 200));
    p.drawText(bar.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, qs(form.caption));
}

}  // namespace

QImage renderScreen(const App& app, const GameFiles& files) {
    QImage screen(std::max(1, app.screenWidth), std::max(1, app.screenHeight), QImage::Format_RGB32);
    screen.fill(QColor(58, 110, 165));
    PictureCache pictures(files);
    // Ordinary windows below those that stay on top; the active window above its kind.
    std::vector<const Form*> order;
    for (int onTop = 0; onTop < 2; ++onTop) {
        const Form* last = nullptr;
        for (const Form* f : app.forms()) {
            if (f->stayOnTop != bool(onTop) || !f->visible() || f->minimized()) continue;
            if (f == app.activeForm())
                last = f;
            else
                order.push_back(f);
        }
        if (last) order.push_back(last);
    }
    QPainter p(&screen);
    for (const Form* f : order) {
        const FrameMetrics m = frameOf(*f);
        const QRect outer(f->left, f->top, f->clientWidth + m.left + m.right, f->clientHeight + m.top + m.bottom);
        if (!f->borderless) paintFrame(p, *f, outer, f == app.activeForm() || (f == app.mainForm() && !app.activeForm()));
        p.save();
        p.translate(f->left + m.left, f->top + m.top);
        paintForm(p, *f, pictures);
        p.restore();
    }
    p.end();
    return screen;
}

int memoScrollRange(const Component& memo) {
    return std::max(0, memoTextHeight(memo) - memoInner(memo).height());
}

std::pair<int, int> memoScrollThumb(const Component& memo) {
    const int trough = memo.height - 4;
    const int range = memoScrollRange(memo);
    const int view = memoInner(memo).height();
    const int height = range == 0 ? trough : std::max(12, trough * view / (view + range));
    const int top = range == 0 ? 0 : (trough - height) * std::clamp(memo.scrollTop, 0, range) / range;
    return {2 + top, height};
}

}  // namespace ui::qt
