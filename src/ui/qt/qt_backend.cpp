#include "ui/qt/qt_backend.h"

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTimer>

#include "ui/app.h"
#include "ui/component.h"
#include "ui/decode/pictures.h"
#include "ui/qt/images.h"
#include "ui/qt/form_window.h"

namespace fs = std::filesystem;

namespace ui::qt {

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Bringing a window to the front means nothing where there is no screen.
bool windowSystem() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

void toFront(QWidget& w, bool activate) {
    if (!windowSystem()) return;
    w.raise();
    if (activate) w.activateWindow();
}

quint32 clockSeed() { return quint32(QDateTime::currentMSecsSinceEpoch() ^ (QDateTime::currentMSecsSinceEpoch() >> 32)); }

}  // namespace

QtBackend::QtBackend(fs::path root, fs::path saveDir, std::vector<fs::path> soundFonts)
    : files_(std::move(root), std::move(saveDir)),
      pictures_(files_),
      music_(std::move(soundFonts)),
      rng_(std::make_unique<QRandomGenerator>(clockSeed())) {}

QtBackend::~QtBackend() {
    for (auto& [timer, qtimer] : timers_) qtimer->stop();
    if (overrideSet_) QGuiApplication::restoreOverrideCursor();
}

FormWindow& QtBackend::window(Form& form) {
    auto it = windows_.find(&form);
    if (it == windows_.end()) it = windows_.emplace(&form, std::make_unique<FormWindow>(*this, form)).first;
    return *it->second;
}

void QtBackend::painted(FormWindow& w) {
    if (firstPaint_) {
        firstPaint_ = false;
        // Once the game is on screen, the music player gets ready while the player reads the menu.
        QTimer::singleShot(1000, &w, [this] { music_.prepareInBackground(); });
    }
    if (onPainted) onPainted(w.form());
}

QWidget* QtBackend::widget(const Form& form) const {
    auto it = windows_.find(&form);
    return it == windows_.end() ? nullptr : it->second.get();
}

void QtBackend::refresh() {
    for (auto& [form, w] : windows_) {
        if (!w->isVisible()) continue;
        // Only a window whose picture has changed is drawn again (the card game ticks every few
        // milliseconds, and most ticks change nothing on screen).
        w->updateIfChanged();
        w->updatePointer();
    }
}

// ---- Windows ----

void QtBackend::windowChanged(Form& form, WindowEvent event) {
    FormWindow& w = window(form);
    switch (event) {
    case WindowEvent::Shown:
        w.setWindowTitle(qs(form.caption));
        w.move(form.left, form.top);
        if (form.minimized())
            w.showMinimized();
        else
            w.show();
        toFront(w, true);
        break;
    case WindowEvent::Hidden: w.hide(); break;
    case WindowEvent::Minimized:
        if (form.visible()) w.showMinimized();
        break;
    case WindowEvent::Restored:
        if (form.visible()) {
            w.showNormal();
            toFront(w, false);
        }
        break;
    case WindowEvent::Activated:
        // The game decides which window is active; the window system is only told.
        if (form.visible() && !form.minimized()) {
            toFront(w, true);
        }
        break;
    case WindowEvent::Moved: w.move(form.left, form.top); break;
    case WindowEvent::Enabled:
    case WindowEvent::Disabled:
        // The game refuses input to a disabled window itself; the window system is told as well, so
        // that such a window takes neither the keyboard nor the mouse.
        w.setEnabled(form.enabled());
        break;
    }
    w.update();
}

void QtBackend::captionChanged(Component& component) {
    if (QWidget* w = widget(component.form)) w->update();
}

void QtBackend::showPopupMenu(Menu& menu) {
    FormWindow& w = window(menu.form);
    auto* popup = new QMenu(&w);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItem& item : menu.items) {
        QAction* action = popup->addAction(qs(item.caption));
        const std::string name = item.name;
        Menu* m = &menu;
        QObject::connect(action, &QAction::triggered, &w, [this, m, name] {
            m->form.app.chooseMenuItem(*m, name);
            refresh();
        });
    }
    // Shown once the handler that opened it has returned; the choice is the next event.
    popup->popup(w.mapToGlobal(QPoint(menu.x, menu.y)));
}

// ---- Timers ----

void QtBackend::timerStarted(Timer& timer) {
    auto& slot = timers_[&timer];
    if (!slot) {
        slot = std::make_unique<QTimer>();
        slot->setTimerType(Qt::PreciseTimer);
        Timer* t = &timer;
        QObject::connect(slot.get(), &QTimer::timeout, [this, t] {
            t->form.app.timerFired(*t);
            refresh();
        });
        timer.native = slot.get();
    }
    slot->start(std::max(1, timer.interval()));
}

void QtBackend::timerStopped(Timer& timer) {
    if (auto it = timers_.find(&timer); it != timers_.end()) it->second->stop();
}

// ---- Pointer and pictures ----

bool QtBackend::loadPointer(const std::string& gameFile) {
    auto path = files_.resolve(gameFile);
    auto cursor = path ? toCursor(decodeCursor(*path)) : std::nullopt;
    if (cursor)
        slot_ = *cursor;
    else
        slot_.reset();
    if (customWanted_) applyPointer();
    return cursor.has_value();
}

void QtBackend::setProgramPointer(bool custom) {
    customWanted_ = custom;
    applyPointer();
}

void QtBackend::applyPointer() {
    if (customWanted_) {
        // An empty slot shows the ordinary arrow everywhere, as the system does for a pointer that
        // did not load.
        const QCursor cursor = slot_ ? *slot_ : QCursor(Qt::ArrowCursor);
        if (overrideSet_)
            QGuiApplication::changeOverrideCursor(cursor);
        else
            QGuiApplication::setOverrideCursor(cursor);
        overrideSet_ = true;
    } else if (overrideSet_) {
        QGuiApplication::restoreOverrideCursor();
        overrideSet_ = false;
    }
    for (auto& [form, w] : windows_)
        if (w->isVisible()) w->updatePointer();
}

std::optional<PictureInfo> QtBackend::loadPicture(const std::string& gameFile) {
    const QImage* img = pictures_.file(gameFile);
    if (!img) return std::nullopt;
    return PictureInfo{img->width(), img->height()};
}

// ---- Music ----

bool QtBackend::midiOpen(const std::string& gameFile) { return music_.open(files_.resolve(gameFile)); }
void QtBackend::midiClose() { music_.close(); }
void QtBackend::midiPlay() { music_.play(); }
void QtBackend::midiStop() { music_.stop(); }
void QtBackend::midiRewind() { music_.rewind(); }

// ---- Files ----

std::optional<std::string> QtBackend::readFile(const std::string& gameFile) { return files_.read(gameFile); }
bool QtBackend::writeFile(const std::string& gameFile, const std::string& bytes) {
    return files_.write(gameFile, bytes);
}
bool QtBackend::removeFile(const std::string& gameFile) { return files_.remove(gameFile); }
std::string QtBackend::createScratch(const std::string& bytes) { return files_.createScratch(bytes); }
std::optional<std::string> QtBackend::readScratch(const std::string& handle) { return files_.readScratch(handle); }
void QtBackend::removeScratch(const std::string& handle) { files_.removeScratch(handle); }

// ---- Random numbers ----

void QtBackend::randomize() { rng_->seed(clockSeed()); }

int QtBackend::random(int n) { return n <= 0 ? 0 : int(rng_->bounded(quint32(n))); }

// ---- Boxes ----

QWidget* QtBackend::boxParent() const {
    auto usable = [this](const Form* f) -> QWidget* {
        if (!f || !f->visible() || f->minimized()) return nullptr;
        return widget(*f);
    };
    if (!windows_.empty()) {
        const App& app = windows_.begin()->first->app;
        if (QWidget* w = usable(app.activeForm())) return w;
        if (QWidget* w = usable(app.mainForm())) return w;
        for (const Form* f : app.forms())
            if (QWidget* w = usable(f)) return w;
    }
    return nullptr;
}

namespace {

int runBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, QStringLiteral("DRUVEN2002"), text, buttons, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box.exec();
}

}  // namespace

void QtBackend::message(const std::string& text) {
    refresh();
    runBox(boxParent(), QMessageBox::NoIcon, qs(text), QMessageBox::Ok);
}

bool QtBackend::confirm(const std::string& text) {
    refresh();
    return runBox(boxParent(), QMessageBox::Question, qs(text), QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void QtBackend::errorReport(const std::string& gameFile) {
    refresh();
    runBox(boxParent(), QMessageBox::Warning, qs(fileErrorText(gameFile)), QMessageBox::Ok);
}

void QtBackend::quit() {
    if (quitting_) return;
    quitting_ = true;
    music_.close();
    // The windows go at once; the event loop ends once the handler that asked has returned.
    for (auto& [form, w] : windows_) w->hide();
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

}  // namespace ui::qt
