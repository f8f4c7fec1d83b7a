// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick: a Qt Widgets program that shows one empty window and ends at its first paint.
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <cstdio>

namespace {
struct Window : QWidget {
    void paintEvent(QPaintEvent*) override {
        std::fputs("painted\n", stdout);
        std::fflush(stdout);
        ::_exit(0);
    }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window w;
    w.resize(640, 526);
    w.show();
    return QApplication::exec();
}
