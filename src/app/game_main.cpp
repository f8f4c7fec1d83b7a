// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/game_main.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QScopeGuard>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "shell/program.h"
#include "ui/files.h"
#include "ui/language.h"
#include "ui/qt/qt_backend.h"

namespace app {

namespace {

// The game folder: the folder of the program, where the build puts the pictures, pointers, music
// and texts beside it; an installed game keeps them in its share folder instead. It is known before
// the Qt application is made (from the system's link to the running program), so that the first
// pictures can be decoded meanwhile; empty where that link cannot be read.
std::filesystem::path gameFolderEarly() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty()) return {};
    return ui::GameFiles::findGameFolder(program.parent_path(), DRUVEN_INSTALLED_DATA);
}

std::filesystem::path gameFolder() {
    const std::filesystem::path here = QCoreApplication::applicationDirPath().toStdString();
    return ui::GameFiles::findGameFolder(here, DRUVEN_INSTALLED_DATA);
}

// The main window's first picture, decoded on a thread of its own while Qt and the windows are made
// (the other pictures of the first screen, the window's icon and the menu's titles, are compiled in
// ready to draw).
std::unique_ptr<ui::qt::PicturesAhead> startFirstPictures(const ui::GameFiles& files) {
    return std::make_unique<ui::qt::PicturesAhead>(files, std::vector<std::string>{"pict\\pictc.jpg"},
                                                   std::vector<std::string>{}, 1);
}

}  // namespace

int runGame(int argc, char** argv, const std::function<void(ui::qt::QtBackend&, Program&)>& prepare) {
    // --language ru|en over the desktop's language; Qt never sees it.
    const ui::LanguageArgument languageArgument = ui::takeLanguageArgument(argc, argv);
    if (!languageArgument.error.empty()) {
        std::fprintf(stderr, "druven2002: %s\nusage: druven2002 [--language ru|en]\n", languageArgument.error.c_str());
        return 2;
    }
    // The fonts take a good part of the start to read: the font configuration and Qt's list of the
    // fonts are read on a thread of their own while the windows are made.
    ui::qt::FontsAhead fonts;
    // The windows are placed by the game (the menu and the conversation over the main window), which
    // a Wayland desktop does not allow its clients; where X is offered as well, the game uses it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    std::filesystem::path root = gameFolderEarly();
    std::unique_ptr<ui::qt::PicturesAhead> firstPictures;
    if (!root.empty()) firstPictures = startFirstPictures(ui::GameFiles(root, {}));
    QApplication qapp(argc, argv);
    fonts.applicationMade();
    // Made after the application, so gone before it: the font thread ends before Qt does.
    const auto fontsFinished = qScopeGuard([&fonts] { fonts.finish(); });
    QApplication::setApplicationName(QString::fromLatin1(Program::title));
    // The game ends through its own windows; a hidden window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    QGuiApplication::setDesktopFileName(QStringLiteral("druven2002"));

    if (root.empty()) root = gameFolder();
    ui::qt::QtBackend backend(root, ui::GameFiles::defaultSaveDir(root));
    backend.pictures().useAhead(firstPictures ? std::move(firstPictures) : startFirstPictures(backend.files()));

    int screenWidth = 0, screenHeight = 0;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        screenWidth = screen->size().width();
        screenHeight = screen->size().height();
    }
    // The texts' language is known before the windows are made: their captions are set in it.
    ui::startLanguage(backend, languageArgument.language.value_or(ui::languageFromEnvironment()));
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
