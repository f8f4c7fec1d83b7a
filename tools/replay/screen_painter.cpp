// SPDX-License-Identifier: GPL-3.0-or-later
#include "replay/screen_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include "ui/files.h"
#include "ui/qt/font_config.h"
#include "ui/qt/painter.h"

namespace {

// Fonts and painting need a GUI application; the runner itself has none.
void ensureGuiApplication() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "druven-replay";
    static char* argv[] = {name, nullptr};
    // The shots show the windows in the game's own fonts.
    ui::qt::useGameFontConfiguration();
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool druven_draw_screen(const ui::App& app, const ui::GameFiles& files,
                                                                          const char* languageFolder, const char* pngFile) {
    ensureGuiApplication();
    ui::useLanguageFolder(languageFolder);
    const QImage screen = ui::qt::renderScreen(app, files);
    return screen.save(QString::fromUtf8(pngFile), "PNG");
}

// The module's function is of the type the runner calls.
static_assert(std::is_same_v<decltype(&druven_draw_screen), replay::DrawScreen>);
