#include "app/game_main.h"

#include <dlfcn.h>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "shell/program.h"
#include "ui/files.h"
#include "ui/qt/qt_backend.h"

namespace app {

namespace {

// The system's font configuration takes a good part of the start to read; it is read on a thread of
// its own while the windows are made, and Qt finds it ready when it draws the first text.
void readFontConfigurationAhead() {
    using Init = int (*)();
    if (auto init = reinterpret_cast<Init>(::dlsym(RTLD_DEFAULT, "FcInit"))) std::thread(init).detach();
}

// The game folder: the folder of the program, where the build puts the pictures, pointers, music
// and texts beside it; an installed game keeps them in its share folder instead.
std::filesystem::path gameFolder() {
    const std::filesystem::path here = QCoreApplication::applicationDirPath().toStdString();
    return ui::GameFiles::findGameFolder(here, DRUVEN_INSTALLED_DATA);
}

}  // namespace

int runGame(int argc, char** argv, const std::function<void(ui::qt::QtBackend&, Program&)>& prepare) {
    readFontConfigurationAhead();
    // The windows are placed by the game (the menu and the conversation over the main window), which
    // a Wayland desktop does not allow its clients; where X is offered as well, the game uses it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(Program::title));
    // The game ends through its own windows; a hidden window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    QGuiApplication::setDesktopFileName(QStringLiteral("druven2002"));

    const std::filesystem::path root = gameFolder();
    ui::qt::QtBackend backend(root, ui::GameFiles::defaultSaveDir(root));

    int screenWidth = 0, screenHeight = 0;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        screenWidth = screen->size().width();
        screenHeight = screen->size().height();
    }
    Program program(backend, screenWidth, screenHeight);
    if (const QImage* icon = backend.pictures().design(program.form1().designIcon))
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(*icon)));
    if (prepare) prepare(backend, program);
    // For checking an installation: DRUVEN2002_EXIT_AFTER_MENU ends the program once the main menu
    // has been painted, saying so on standard output.
    if (!qEnvironmentVariableIsEmpty("DRUVEN2002_EXIT_AFTER_MENU")) {
        backend.onPainted = [](const ui::Form& form) {
            if (form.name != "Form5") return;
            std::fputs("main menu painted\n", stdout);
            std::fflush(stdout);
            std::_Exit(0);
        };
    }

    program.start();
    backend.refresh();
    if (program.app.ended()) return 0;
    return QApplication::exec();
}

}  // namespace app
