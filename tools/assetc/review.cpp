// SPDX-License-Identifier: GPL-3.0-or-later
// druven-review: the review sheets of the scenes and of the main menu's pictures. Each scene is
// put together as the game shows it: the windows are built on the headless backend, and the place
// and size of every picture and hot area are read from their components. The rendered pictures
// are laid out on the scene picture, and every hot area (dashed yellow) and placed picture (cyan)
// is outlined and named, so that one look tells whether the drawing and the areas agree.
//
// Beside each scene of the main window, its reach sheet shows every clickable picture and hot area
// alone, enlarged, with only the pixels a press actually reaches (by the game's own hit test, the
// scene's parts shown at their places) and everything lying above it cut away (checked grey), and
// the hint the player reads there: each such part must show the thing its hint names.
//
//   druven-review <runtime-dir> <out-dir>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game.h"
#include "shell/program.h"
#include "ui/decode/pictures.h"
#include "ui/design.h"
#include "ui/files.h"
#include "ui/headless/headless_backend.h"
#include "ui/qt/images.h"

namespace {

struct Placed {
    std::string component;
    std::string picture;      // "" hot area, "design", or a game file ("pict\pict7.jpg")
    int left = -1, top = -1;  // a place of its own in this scene, or -1 for the component's
    bool front = false;       // brought to the front, in the order listed (the strip reveals)
    std::string hint;         // the hint the scene gives it, where it is not the component's own
};

struct Scene {
    std::string name;
    std::string background;  // "design:corr", a game file, or empty for the window's own colour
    std::vector<Placed> parts;
    bool menuWindow = false;  // a scene of the main menu window rather than of the main window
};

const std::vector<Scene>& scenes() {
    static const std::vector<Scene> list = {
        {"1-ground-floor", "design:corr", {{"lestn", ""}, {"boy", ""}}},
        {"2-upper-corridor",
         "pict\\pictc.jpg",
         {{"dvercor", ""}, {"pk", ""}, {"poster", "design"}, {"devka1", "design"}, {"otlichnik", "design"}}},
        {"2b-upper-corridor-door-open",
         "pict\\pictc.jpg",
         {{"dvercor", "pict\\pict7.jpg"}, {"pk", ""}, {"poster", "design"}, {"otlichnik", "design"}}},
        {"2c-upper-corridor-door-closed-again",
         "pict\\pictc.jpg",
         {{"dvercor", "pict\\pict8.jpg"}, {"pk", ""}, {"poster", "design"}}},
        {"3-classroom-at-the-table",
         "pict\\picta.jpg",
         {{"prepod", ""},
          {"doska", ""},
          {"dosugol", ""},
          {"melondoska", "design"},
          {"triapkaondoska", "design"},
          {"bil1", "design"},
          {"bil2", "design"},
          {"bil3", "design"},
          {"windos", ""},
          {"zachetkamy", "design"}}},
        {"3b-classroom-corner-written-window-broken",
         "pict\\picta.jpg",
         {{"prepod2", ""}, {"doska", ""}, {"dosugol", "pict\\pict11.jpg"}, {"windos", ""}, {"dzyn", "design"}}},
        {"3c-classroom-corner-wiped",
         "pict\\picta.jpg",
         {{"prepod2", ""}, {"doska", ""}, {"dosugol", "pict\\pict9.jpg"}, {"windos", ""}}},
        {"4-at-the-desk",
         "pict\\pictb.jpg",
         {{"door", ""},
          {"prepod", "pict\\pict5.jpg", 100, 150},
          {"otlichnik2", "design"},
          {"devka2", ""},
          {"dvoechnik", ""},
          {"windos", "", -1, -1, false, "Доска"},
          {"zachetkamy", "pict\\ico10.ico"},
          {"melfront", "design", -1, -1, true},
          {"triapkafront", "design"}}},
        {"4b-at-the-desk-professor-looks-up-board-written-door-shut",
         "pict\\pictb.jpg",
         {{"prepod", "pict\\pict6.jpg", 100, 150},
          {"otlichnik2", "design"},
          {"devka2", ""},
          {"dvoechnik", ""},
          {"windos", "", -1, -1, false, "Доска"},
          {"fuckoff", "design"},
          {"doorc", "design"}}},
        {"4c-at-the-desk-board-wiped",
         "pict\\pictb.jpg",
         {{"prepod", "pict\\pict5.jpg", 100, 150}, {"fuckoff", "pict\\pict10.jpg"}, {"door", ""}}},
        {"5-corridor-during-the-test", "pict\\pictc.jpg", {{"dvercor2", ""}, {"pk", ""}, {"poster", "design"}}},
        {"6-epilogue",
         "pict\\pictc.jpg",
         {{"devka1", "design"}, {"otlichnik", "design"}, {"dvoechnik2", "design"}, {"posterd", ""}}},
        {"7-strip-overlays",
         "pict\\pictc.jpg",
         {{"devka1", "design"},
          {"breast", "design", -1, -1, true},
          {"bottom", "design", -1, -1, true},
          {"bottom2", "design", -1, -1, true},
          {"legleft", "design", -1, -1, true},
          {"legright", "design", -1, -1, true}}},
        {"7b-strip-last-overlay", "pict\\pictc.jpg", {{"devka1", "design"}, {"devka3", "design", -1, -1, true}}},
        {"8-menu-result-five", "", {{"Image2", "design"}, {"Image3", "design"}}, true},
        {"8b-menu-result-three", "", {{"Image2", "design"}, {"Image3", "pict\\pict13.jpg"}}, true},
        {"8c-menu-help-professor",
         "",
         {{"Image1", "pict\\pict4.jpg"}, {"Label1", "caption:ПРОФЕССОР"}, {"Memo2", ""}},
         true},
        {"8d-menu-title", "", {{"Image1", "design"}, {"Button1", ""}, {"Button2", ""}, {"Panel1", ""}}, true},
    };
    return list;
}

std::optional<QImage> designImage(const std::string& name) {
    const ui::DesignPicture* d = ui::findDesignPicture(name);
    if (!d) return std::nullopt;
    return ui::qt::designImage(*d);
}

std::optional<QImage> fileImage(ui::GameFiles& files, const std::string& gameFile) {
    auto path = files.resolve(gameFile);
    if (!path) return std::nullopt;
    return ui::qt::toImage(ui::decodePicture(*path));
}

// The scene's parts alone shown at their places, in the stacking order the sheet paints them; the
// window's own state comes back when it goes.
class SceneLayout {
public:
    SceneLayout(ui::Form& form, const std::vector<Placed>& parts) : form_(form), stack_(form.stack) {
        for (ui::Component* c : form.stack) saved_.push_back({c, c->visible, c->enabled, c->left, c->top});
        for (ui::Component* c : form.stack) c->visible = false;
        for (const Placed& part : parts) {
            ui::Component* c = form.find(part.component);
            if (!c) continue;
            c->visible = true;
            c->enabled = true;
            if (part.left >= 0) {
                c->left = part.left;
                c->top = part.top;
            }
            if (part.front) c->bringToFront();
        }
    }
    ~SceneLayout() {
        form_.stack = stack_;
        for (const Saved& s : saved_) {
            s.c->visible = s.visible;
            s.c->enabled = s.enabled;
            s.c->left = s.left;
            s.c->top = s.top;
        }
    }

private:
    struct Saved {
        ui::Component* c;
        bool visible, enabled;
        int left, top;
    };
    ui::Form& form_;
    std::vector<ui::Component*> stack_;
    std::vector<Saved> saved_;
};

// Every clickable part of the scene cut to the pixels a press reaches; "" when all is well, or the
// parts that no press can reach.
std::string drawReachSheet(ui::Form& form, const Scene& scene, const QImage& composite, const QString& file) {
    std::vector<std::string> unreachable;
    struct Tile {
        QString label;
        QImage image;
        int scale;
    };
    std::vector<Tile> tiles;
    {
        SceneLayout layout(form, scene.parts);
        for (const Placed& part : scene.parts) {
            const ui::Component* c = form.find(part.component);
            if (!c || !c->takesClicks) continue;
            const QRect r(c->absLeft(), c->absTop(), c->width, c->height);
            QImage cut(r.size(), QImage::Format_RGB32);
            int reached = 0;
            for (int y = 0; y < r.height(); ++y)
                for (int x = 0; x < r.width(); ++x) {
                    const int sx = r.left() + x, sy = r.top() + y;
                    const bool inside = composite.rect().contains(sx, sy);
                    if (inside && form.hitTest(sx, sy) == c) {
                        cut.setPixel(x, y, composite.pixel(sx, sy));
                        ++reached;
                    } else {
                        cut.setPixel(x, y, ((x / 4 + y / 4) % 2) ? 0xffb8b8b8 : 0xffd8d8d8);
                    }
                }
            if (reached == 0) unreachable.push_back(part.component);
            const int scale = std::clamp(200 / std::max(1, std::max(r.width(), r.height())), 1, 4);
            const std::string& hint = part.hint.empty() ? c->hint : part.hint;
            tiles.push_back({QString::fromStdString(c->name) + " — " +
                                 (hint.empty() ? QString("(без подсказки)") : QString::fromStdString(hint)),
                             cut, scale});
        }
    }

    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    font.setBold(true);
    const QFontMetrics fm(font);
    const int sheetWidth = 1000, gap = 10, labelHeight = fm.height() + 4;
    // Rows of tiles, left to right.
    struct At {
        int x, y;
    };
    std::vector<At> places;
    int x = gap, y = gap + labelHeight, rowHeight = 0;
    for (const Tile& t : tiles) {
        const int w = std::max(t.image.width() * t.scale, fm.horizontalAdvance(t.label));
        const int h = t.image.height() * t.scale + labelHeight;
        if (x + w + gap > sheetWidth && x > gap) {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        places.push_back({x, y});
        x += w + 2 * gap;
        rowHeight = std::max(rowHeight, h);
    }
    QImage sheet(sheetWidth, y + rowHeight + gap, QImage::Format_RGB32);
    sheet.fill(QColor(0x40, 0x40, 0x48));
    QPainter p(&sheet);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QPoint(gap, gap + fm.ascent()), QString::fromStdString(scene.name) + ": what a press reaches");
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Tile& t = tiles[i];
        p.setPen(Qt::white);
        p.drawText(QPoint(places[i].x, places[i].y + fm.ascent()), t.label);
        const QRect target(places[i].x, places[i].y + labelHeight, t.image.width() * t.scale, t.image.height() * t.scale);
        p.drawImage(target, t.image);
    }
    p.end();
    if (!sheet.save(file)) return "cannot write " + file.toStdString();
    std::string fault;
    for (const std::string& name : unreachable) fault += (fault.empty() ? "no press reaches " : ", ") + name;
    return fault;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qapp(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: druven-review <runtime-dir> <out-dir>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    const std::filesystem::path scratch = std::filesystem::temp_directory_path();
    ui::HeadlessBackend backend(root, scratch);
    Program program(backend);
    backend.attach(program.app);
    ui::GameFiles files(root, scratch);

    int faults = 0;
    for (const Scene& scene : scenes()) {
        ui::Form& form = scene.menuWindow ? static_cast<ui::Form&>(*program.windows.Form5)
                                          : static_cast<ui::Form&>(program.form1());
        const int sheetHeight = scene.menuWindow ? form.clientHeight : 480;
        QImage sheet(form.clientWidth, sheetHeight, QImage::Format_RGB32);
        sheet.fill(QColor(0xd4, 0xd0, 0xc8));
        QPainter p(&sheet);
        auto fault = [&](const std::string& what) {
            std::fprintf(stderr, "%s: %s\n", scene.name.c_str(), what.c_str());
            ++faults;
        };
        if (!scene.background.empty()) {
            std::optional<QImage> bg = scene.background.rfind("design:", 0) == 0
                                           ? designImage(scene.background.substr(7))
                                           : fileImage(files, scene.background);
            if (!bg)
                fault("no background " + scene.background);
            else
                p.drawImage(0, 0, *bg);
        }
        struct Box {
            QRect rect;
            std::string label;
            bool hot;
        };
        std::vector<Box> boxes;
        // In the window's stacking order, bottom to top, as the game paints them.
        std::vector<Placed> parts = scene.parts;
        auto depth = [&](const Placed& pl) {
            if (pl.front) return int(form.stack.size());
            const ui::Component* c = form.find(pl.component);
            for (size_t i = 0; i < form.stack.size(); ++i)
                if (form.stack[i] == c) return int(i);
            return -1;
        };
        std::stable_sort(parts.begin(), parts.end(),
                         [&](const Placed& a, const Placed& b) { return depth(a) < depth(b); });
        for (const Placed& part : parts) {
            const ui::Component* c = form.find(part.component);
            if (!c) {
                fault("no component " + part.component);
                continue;
            }
            QRect r(part.left >= 0 ? part.left : c->absLeft(), part.top >= 0 ? part.top : c->absTop(), c->width,
                    c->height);
            if (part.picture.rfind("caption:", 0) == 0) {
                // A label as the window shows it: its text in its font and colour.
                QFont f(QString::fromStdString(c->font.family));
                f.setPixelSize(c->font.pixelSize);
                f.setBold(c->font.bold);
                f.setItalic(c->font.italic);
                p.setFont(f);
                p.setPen(QColor::fromRgb(c->font.color));
                const QString text = QString::fromStdString(part.picture.substr(8));
                r.setSize(p.fontMetrics().size(0, text));
                p.drawText(r, Qt::AlignLeft | Qt::AlignTop, text);
                boxes.push_back({r, part.component, false});
                continue;
            }
            if (!part.picture.empty()) {
                auto img = part.picture == "design" ? designImage(c->designPicture) : fileImage(files, part.picture);
                if (!img) {
                    fault("no picture " + part.picture + " for " + part.component);
                } else {
                    if (c->autoSize) r.setSize(img->size());
                    p.save();
                    p.setClipRect(r);
                    p.drawImage(r.topLeft(), *img);
                    p.restore();
                }
            }
            boxes.push_back(
                {r, part.component + (part.picture.empty() || part.picture == "design" ? "" : " " + part.picture),
                 part.picture.empty()});
        }
        if (!scene.menuWindow) {
            const QImage composite = sheet.copy(0, 0, 640, 480);
            const std::string problem = drawReachSheet(
                form, scene, composite, out + "/" + QString::fromStdString(scene.name) + "-reach.png");
            if (!problem.empty()) fault(problem);
        }
        QFont font("DejaVu Sans");
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        for (const Box& b : boxes) {
            QPen pen(b.hot ? QColor(255, 230, 0) : QColor(0, 230, 255), 2);
            if (b.hot) pen.setStyle(Qt::DashLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(b.rect.adjusted(0, 0, -1, -1));
            const QString label = QString::fromStdString(b.label);
            const QRect tr = p.fontMetrics().boundingRect(label).adjusted(-2, -1, 2, 1);
            const QPoint at = b.rect.topLeft() + QPoint(3, 3 + tr.height());
            p.fillRect(tr.translated(at), QColor(0, 0, 0, 170));
            p.setPen(b.hot ? QColor(255, 230, 0) : QColor(0, 230, 255));
            p.drawText(at, label);
        }
        p.setPen(Qt::white);
        p.drawText(QPoint(6, sheetHeight - 6), QString::fromStdString(scene.name));
        p.end();
        const QString file = out + "/" + QString::fromStdString(scene.name) + ".png";
        if (!sheet.save(file)) fault("cannot write " + file.toStdString());
    }
    std::printf("druven-review: %zu sheets (and the reach sheets of the main window's scenes) in %s\n", scenes().size(), qPrintable(out));
    return faults ? 1 : 0;
}
