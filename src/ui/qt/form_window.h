// SPDX-License-Identifier: GPL-3.0-or-later
// The real window of one game window: paints the model and hands input to the game.
#pragma once

#include <QPoint>
#include <QWidget>
#include <optional>

#include "ui/qt/painter.h"

namespace ui {
class Component;
class Form;
}  // namespace ui

namespace ui::qt {

class QtBackend;

class FormWindow : public QWidget {
public:
    FormWindow(QtBackend& backend, Form& form);

    Form& form() const { return form_; }
    // Shows the pointer that belongs under the mouse (hand, hourglass or the ordinary one).
    void updatePointer();
    // Schedules a paint of what has changed in the window's model since it was last painted.
    void updateIfChanged();
    // The same, once the handler now running has returned (several changes, one look).
    void updateSoon();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    bool takesInput() const;
    void pointerAt(const QPoint& pos);
    // Scrolls a memo with a scroll bar by so many pixels; false for any other component.
    bool scrollMemo(Component* c, int by);

    QtBackend& backend_;
    Form& form_;
    PaintState state_;
    Component* held_ = nullptr;
    bool minimizedPaint_ = false;
    std::vector<Piece> painted_;  // the model as last painted
    bool checkPending_ = false;   // updateSoon has been asked for
    std::optional<QPoint> pointer_;  // where the mouse is, while it is over the window
};

}  // namespace ui::qt
