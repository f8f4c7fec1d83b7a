// `shot FILE.png`: a picture of what the player sees now, every shown window at its place, drawn by
// the same painting code as the game's real windows, on the offscreen platform.
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <filesystem>

#include "replay/runner.h"
#include "ui/qt/font_config.h"
#include "ui/qt/painter.h"

namespace replay {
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

CommandRegistrar shot{{
    .name = "shot",
    .check = [](const Line& l) { return checkArgs(l, 1, 1); },
    .run =
        [](Runner& r, const Line& l) {
            const std::string file = l.args[0].text;
            ui::App& app = r.app();
            ensureGuiApplication();
            const QImage screen = ui::qt::renderScreen(app, r.backend().files());
            // The folder named for the picture is made when it is not there yet.
            std::error_code ec;
            if (const auto dir = std::filesystem::path(file).parent_path(); !dir.empty())
                std::filesystem::create_directories(dir, ec);
            if (!screen.save(QString::fromStdString(file), "PNG")) r.fail("the picture could not be written to " + file);
            r.print("> shot " + file);
        }}};

}  // namespace
}  // namespace replay
