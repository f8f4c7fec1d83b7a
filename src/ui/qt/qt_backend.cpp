// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt/qt_backend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTimer>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "ui/app.h"
#include "ui/language.h"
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

#ifdef __GLIBC__
// Every thread (the synthesizer's sound thread and soundfont reader, the picture and font threads
// of the start) takes its memory from the program's one heap, instead of from an allocator arena
// of its own that keeps a megabyte or more resident for the rest of the game. Set before any thread
// asks for memory: the setting only counts then.
const bool oneHeap = [] { return mallopt(M_ARENA_MAX, 1) == 1; }();
#endif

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
    if (auto it = windows_.find(&component.form); it != windows_.end()) it->second->updateSoon();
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
    auto path = files_.locate(gameFile);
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
    const QImage* img = pictures_.load(gameFile);
    if (!img) return std::nullopt;
    return PictureInfo{img->width(), img->height()};
}

// ---- Music ----

bool QtBackend::midiOpen(const std::string& gameFile) { return music_.open(files_.locate(gameFile)); }
void QtBackend::midiClose() { music_.close(); }
void QtBackend::midiPlay() {
    music_.play();
    keepMusicTidy();
}
void QtBackend::midiStop() { music_.stop(); }
void QtBackend::midiRewind() { music_.rewind(); }

void QtBackend::keepMusicTidy() {
    if (!musicTidy_) {
        musicTidy_ = std::make_unique<QTimer>();
        musicTidy_->setInterval(1000);
        QObject::connect(musicTidy_.get(), &QTimer::timeout, [this] {
            music_.tidy();
            if (!music_.running()) musicTidy_->stop();
        });
    }
    if (!musicTidy_->isActive() && music_.isOpen()) musicTidy_->start();
}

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

// The game's boxes speak Russian, in the game's face, with no icon, and can only be answered. They
// carry a title bar of their own, as the game's other small windows do: the window system gives
// them no frame, so no button to minimize, maximize or close them, and no title cut short (a
// window manager may put such buttons on any window it frames, and openbox does). Esc answers No,
// or OK.
constexpr int kBoxFontPixels = 13;
constexpr int kBoxTitleIndent = 6;
const QColor kBoxTitleColor(10, 36, 106);
const QColor kBoxEdgeColor(64, 64, 64);

// The title bar across the top of a box, and the edge around it.
class BoxFrame : public QObject {
public:
    BoxFrame(QMessageBox& box, const QFont& face) : QObject(&box), box_(box), bar_(new QLabel(box.windowTitle(), &box)) {
        QFont bold = face;
        bold.setBold(true);
        bar_->setObjectName(QStringLiteral("title"));
        bar_->setFont(bold);
        bar_->setIndent(kBoxTitleIndent);
        bar_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        bar_->setAutoFillBackground(true);
        QPalette palette = bar_->palette();
        palette.setColor(QPalette::Window, kBoxTitleColor);
        palette.setColor(QPalette::WindowText, Qt::white);
        bar_->setPalette(palette);
        height_ = QFontMetrics(bold).height() + 8;
        box.setContentsMargins(1, height_ + 1, 1, 1);
        // The box is at least as wide as its whole title.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(new QSpacerItem(QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + 4 * kBoxTitleIndent, 0,
                                          QSizePolicy::Minimum, QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
        box.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show || e->type() == QEvent::Resize) {
            bar_->setGeometry(1, 1, box_.width() - 2, height_);
            // Centred on the window it speaks over, at the size it has come to.
            if (const QWidget* over = box_.parentWidget() ? box_.parentWidget()->window() : nullptr) {
                QRect placed = box_.frameGeometry();
                placed.moveCenter(over->frameGeometry().center());
                box_.move(placed.topLeft());
            }
        }
        if (e->type() == QEvent::Paint) {
            QPainter p(&box_);
            p.setPen(kBoxEdgeColor);
            p.drawRect(box_.rect().adjusted(0, 0, -1, -1));
        }
        return false;
    }

private:
    QMessageBox& box_;
    QLabel* bar_;
    int height_ = 0;
};

int runBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, QStringLiteral("DRUVEN2002"), text, buttons, parent);
    // (Setting the modality makes the box a plain dialog again: the frame's flags come after it.)
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    box.setEscapeButton(box.button(QMessageBox::No) ? box.button(QMessageBox::No) : box.button(QMessageBox::Ok));
    QFont face(QStringLiteral("Sans"));
    face.setPixelSize(kBoxFontPixels);
    box.setFont(face);
    if (QAbstractButton* yes = box.button(QMessageBox::Yes)) yes->setText(QString::fromUtf8(ui::tr("Да")));
    if (QAbstractButton* no = box.button(QMessageBox::No)) no->setText(QString::fromUtf8(ui::tr("Нет")));
    for (QAbstractButton* b : box.buttons()) b->setIcon(QIcon());
    new BoxFrame(box, face);
    return box.exec();
}

}  // namespace

void QtBackend::message(const std::string& text) {
    refresh();
    runBox(boxParent(), QMessageBox::NoIcon, qs(text), QMessageBox::Ok);
}

bool QtBackend::confirm(const std::string& text) {
    refresh();
    return runBox(boxParent(), QMessageBox::NoIcon, qs(text), QMessageBox::Yes | QMessageBox::No) ==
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
