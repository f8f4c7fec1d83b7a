// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of the card game's countdown: a Qt Widgets program whose one window holds one
// label that shows a number counting down, changed every 15 ms like the game's countdown. It says
// "counting" once the count has begun and runs until it is ended.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(297, 368);
    auto* label = new QLabel(QStringLiteral("1000"), &window);
    label->move(104, 200);
    label->resize(60, 16);
    window.show();
    int left = 1000;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (--left < 0) left = 1000;
        label->setText(QString::number(left));
        static bool said = false;
        if (!said) {
            said = true;
            std::fputs("counting\n", stdout);
            std::fflush(stdout);
        }
    });
    timer.start(15);
    return QApplication::exec();
}
