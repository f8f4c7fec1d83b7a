// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt/form_window.h"

#include <QCloseEvent>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QFontMetrics>
#include <algorithm>

#include "ui/app.h"
#include "ui/component.h"
#include "ui/qt/qt_backend.h"

namespace ui::qt {

namespace {

// Buttons, speed buttons and radio buttons act when the mouse is let go over them, as on the
// desktop; everything else acts the moment a mouse button goes down.
bool actsOnRelease(const Component& c) {
    return c.kind == Kind::Button || c.kind == Kind::SpeedButton || c.kind == Kind::RadioButton;
}

std::optional<MouseButton> buttonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    default: return std::nullopt;
    }
}

QRect absRect(const Component& c) { return QRect(c.absLeft(), c.absTop(), c.width, c.height); }

}  // namespace

FormWindow::FormWindow(QtBackend& backend, Form& form) : QWidget(nullptr), backend_(backend), form_(form) {
    Qt::WindowFlags flags = Qt::Window;
    if (form.borderless) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        // Only the main window can be closed or minimized by the player: the smaller windows give
        // the main window back through the game itself.
        if (&form == form.app.mainForm())
            flags |= Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    }
    if (form.stayOnTop) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The layout is drawn to the pixel: no window is ever resized or maximized.
    setFixedSize(form.clientWidth, form.clientHeight);
    setWindowTitle(QString::fromStdString(form.caption));
    if (!form.designIcon.empty()) {
        if (const QImage* icon = backend.pictures().design(form.designIcon)) setWindowIcon(QIcon(QPixmap::fromImage(*icon)));
    }
    move(form.left, form.top);
    setEnabled(form.enabled());
}

bool FormWindow::takesInput() const { return form_.visible() && form_.enabled() && !form_.minimized(); }

void FormWindow::paintEvent(QPaintEvent* e) {
    if (form_.minimized() && !minimizedPaint_) {
        // A minimized window is not seen on a desktop; where the window system shows it all the
        // same, it gets its picture once the windows in front have theirs (drawing even a plain
        // fill into its fresh buffer first would cost the menu its first frame's time).
        QTimer::singleShot(50, this, [this] {
            minimizedPaint_ = true;
            repaint();
            minimizedPaint_ = false;
        });
        return;
    }
    std::vector<Piece> now = piecesOf(form_);
    // What changed outside the part being painted (a change the window was not yet told of, met by
    // a paint the window system asked for) is painted next.
    const QRegion missed = changedArea(painted_, now) - e->region();
    {
        QPainter p(this);
        const QRegion area = e->region();
        PaintState state = state_;
        state.area = &area;
        paintForm(p, form_, backend_.pictures(), state);
    }
    painted_ = std::move(now);
    if (!missed.isEmpty()) QMetaObject::invokeMethod(this, [this, missed] { update(missed); }, Qt::QueuedConnection);
    backend_.painted(*this);
}

bool FormWindow::scrollMemo(Component* c, int by) {
    if (!c || c->kind != Kind::Memo || !c->scrollBar) return false;
    const int to = std::clamp(c->scrollTop + by, 0, memoScrollRange(*c));
    if (to != c->scrollTop) {
        c->scrollTop = to;
        update();
    }
    return true;
}

void FormWindow::wheelEvent(QWheelEvent* e) {
    const QPoint pos = e->position().toPoint();
    Component* target = takesInput() ? form_.hitTest(pos.x(), pos.y()) : nullptr;
    if (!scrollMemo(target, -e->angleDelta().y() * 3 * QFontMetrics(font()).height() / 120)) e->ignore();
}

void FormWindow::mousePressEvent(QMouseEvent* e) {
    auto button = buttonOf(e->button());
    if (!button) return;
    const QPoint pos = e->position().toPoint();
    Component* target = form_.hitTest(pos.x(), pos.y());
    // A press on a memo's scroll bar turns a page up or down, as on the desktop.
    if (*button == MouseButton::Left && target && target->kind == Kind::Memo && target->scrollBar && takesInput() &&
        pos.x() - target->absLeft() >= target->width - 2 - kMemoScrollBarWidth) {
        const auto [thumbTop, thumbHeight] = memoScrollThumb(*target);
        const int y = pos.y() - target->absTop();
        const int page = target->height - 20;
        if (y < thumbTop) scrollMemo(target, -page);
        if (y >= thumbTop + thumbHeight) scrollMemo(target, page);
        return;
    }
    if (*button == MouseButton::Left && target && target->enabled && actsOnRelease(*target) && takesInput()) {
        held_ = target;
        state_.pressed = target;
        update();
        return;
    }
    form_.app.mouseDown(form_, pos.x(), pos.y(), *button);
    backend_.refresh();
}

void FormWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !held_) return;
    Component* pressed = held_;
    held_ = nullptr;
    state_.pressed = nullptr;
    update();
    const QPoint pos = e->position().toPoint();
    if (form_.hitTest(pos.x(), pos.y()) != pressed) return;  // let go elsewhere: no click
    form_.app.press(*pressed);
    backend_.refresh();
}

void FormWindow::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    pointer_ = pos;
    if (held_) {
        // The held button looks pressed only while the mouse is over it.
        const Component* look = absRect(*held_).contains(pos) ? held_ : nullptr;
        if (look != state_.pressed) {
            state_.pressed = look;
            update();
        }
    }
    pointerAt(pos);
}

void FormWindow::pointerAt(const QPoint& pos) {
    if (backend_.programPointer()) {
        unsetCursor();
        return;
    }
    const Component* c = takesInput() ? form_.hitTest(pos.x(), pos.y(), false) : nullptr;
    if (c && c->hourglass)
        setCursor(Qt::WaitCursor);
    else if (c && c->handPointer && c->enabled)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void FormWindow::updateIfChanged() {
    checkPending_ = false;
    // Only the parts that changed are painted again: the card game's countdown changes one number.
    const QRegion changed = changedArea(painted_, piecesOf(form_));
    if (!changed.isEmpty()) update(changed);
}

void FormWindow::updateSoon() {
    if (checkPending_) return;
    checkPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] {
            if (checkPending_) updateIfChanged();
        },
        Qt::QueuedConnection);
}

// Where the mouse is comes from the window's own events: asking the window system would cost a
// round trip at every tick of the game's clocks.
void FormWindow::updatePointer() {
    if (pointer_ && rect().contains(*pointer_)) pointerAt(*pointer_);
}

void FormWindow::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    pointer_ = e->position().toPoint();
}

void FormWindow::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    pointer_.reset();
}

void FormWindow::keyPressEvent(QKeyEvent* e) {
    QString text = e->text();
    if (e->key() == Qt::Key_Escape) text = QString(QChar(27));
    if (text.isEmpty()) return;
    for (char32_t ch : text.toUcs4()) {
        if (!form_.app.key(form_, QString::fromUcs4(&ch, 1).toStdString())) break;
    }
    backend_.refresh();
}

void FormWindow::closeEvent(QCloseEvent* e) {
    e->ignore();
    // Closing the main window ends the program, as long as the player may use it; the smaller
    // windows close only through the game.
    if (&form_ == form_.app.mainForm() && takesInput()) {
        form_.app.quit();
        backend_.refresh();
    }
}

// The layout is drawn to the pixel: whatever the window system does to a window, it goes back to
// its own size, and it is never maximized.
void FormWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const QSize own(form_.clientWidth, form_.clientHeight);
    if (size() != own) QMetaObject::invokeMethod(this, [this, own] { resize(own); }, Qt::QueuedConnection);
}

// A window the game hides while a button is held lets the button go without a click.
void FormWindow::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    held_ = nullptr;
    state_.pressed = nullptr;
}

// The window system may put a window elsewhere at any time (the player drags the main window): the
// game learns where it is now, and the windows that stand over the main window follow it.
void FormWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (!isVisible() || isMinimized()) return;
    const QRect outer = frameGeometry(), inner = geometry();
    const Form::Frame frame{inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                            outer.bottom() - inner.bottom()};
    const QPoint at = pos();
    if (at.x() == form_.left && at.y() == form_.top && frame.left == form_.frame.left && frame.top == form_.frame.top &&
        frame.right == form_.frame.right && frame.bottom == form_.frame.bottom)
        return;
    form_.app.windowMoved(form_, at.x(), at.y(), frame);
    backend_.refresh();
}

void FormWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    const Qt::WindowStates big = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (windowState() & big)
        QMetaObject::invokeMethod(this, [this, big] { setWindowState(windowState() & ~big); }, Qt::QueuedConnection);
}

bool FormWindow::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const Component* c = takesInput() ? form_.hitTest(help->pos().x(), help->pos().y(), false) : nullptr;
        if (c && !c->hint.empty())
            QToolTip::showText(help->globalPos(), QString::fromStdString(c->hint), this, absRect(*c));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

}  // namespace ui::qt
