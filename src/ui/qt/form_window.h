// The real window of one game window: paints the model and hands input to the game.
#pragma once

#include <QWidget>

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
    // Schedules a paint when the window's model has changed since it was last painted.
    void updateIfChanged();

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
    void hideEvent(QHideEvent* e) override;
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
    std::uint64_t painted_ = 0;  // the look of the model last painted  // the button held down, acting when let go over it
};

}  // namespace ui::qt
