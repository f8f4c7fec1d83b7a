// SPDX-License-Identifier: GPL-3.0-or-later
// druven-assetc: renders the game's pictures, icons, pointers and cards from the drawings in
// assets/pictures, and compiles the window-design pictures into a C++ source.
//
//   druven-assetc render <manifest> <assets-dir> <runtime-dir> <design.cpp>
//   druven-assetc placeholders <manifest>        lists the entries not drawn yet
//   druven-assetc sheet <out.png> <columns> <file>...   a contact sheet of rendered files
//   druven-assetc icons <drawing.svg> <out-dir> <size>...  the desktop icon, <out-dir>/<size>/druven2002.png
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

#include "manifest.h"
#include "render.h"
#include "writers.h"

using namespace assetc;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: druven-assetc render <manifest> <assets-dir> <runtime-dir> <design.cpp>\n"
                 "       druven-assetc placeholders <manifest>\n");
    return 2;
}

QString cIdentifier(int i) { return QString("picture%1").arg(i); }

// A design picture as compiled in: its bytes and how they hold it (a ui::DesignData).
struct DesignBytes {
    QByteArray bytes;
    const char* kind = "Png";
};

QByteArray designSource(const std::vector<const Entry*>& entries, const std::vector<DesignBytes>& pictures) {
    QByteArray out;
    out += "// Made by druven-assetc from assets/pictures; do not edit.\n";
    out += "#include \"ui/design.h\"\n\n#include <cstring>\n\n#include \"ui/files.h\"\n\nnamespace {\n\n";
    static const char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < entries.size(); ++i) {
        // Ready pixels are read as 32-bit words.
        out += "alignas(16) const unsigned char " + cIdentifier(int(i)).toUtf8() + "[] = {";
        const QByteArray& b = pictures[i].bytes;
        for (qsizetype k = 0; k < b.size(); ++k) {
            if (k % 24 == 0) out += "\n";
            const unsigned char c = static_cast<unsigned char>(b[k]);
            out += "0x";
            out += hex[c >> 4];
            out += hex[c & 15];
            out += ',';
        }
        out += "\n};\n";
    }
    out += "\nconst ui::DesignPicture kPictures[] = {\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = *entries[i];
        out += QString("    {\"%1\", %2, sizeof %2, %3, %4, ui::DesignData::%5},\n")
                   .arg(e.name, cIdentifier(int(i)))
                   .arg(e.size.width())
                   .arg(e.size.height())
                   .arg(QString::fromLatin1(pictures[i].kind))
                   .toUtf8();
    }
    out +=
        "};\n\n"
        "const ui::DesignPicture* named(const std::string& name) {\n"
        "    for (const ui::DesignPicture& p : kPictures)\n"
        "        if (name == p.name) return &p;\n"
        "    return nullptr;\n"
        "}\n\n}  // namespace\n\n";
    out +=
        "const ui::DesignPicture* ui::findDesignPicture(const std::string& name) {\n"
        "    if (const std::string folder = ui::languageFolder(); !folder.empty())\n"
        "        if (const DesignPicture* p = named(folder + \"/\" + name)) return p;\n"
        "    return named(name);\n"
        "}\n";
    return out;
}

int render(const QString& manifest, const QString& assetsDir, const QString& runtimeDir, const QString& designCpp) {
    QString error;
    const auto entries = readManifest(manifest, error);
    if (!entries) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(manifest), qPrintable(error));
        return 1;
    }
    std::vector<const Entry*> design;
    for (const Entry& e : *entries)
        if (e.format == Format::Design) design.push_back(&e);
    std::vector<DesignBytes> designBytes(design.size());

    std::atomic<size_t> next{0};
    std::mutex faultLock;
    QStringList faults;
    std::set<int> wordsUsed;
    auto work = [&] {
        for (;;) {
            const size_t i = next++;
            if (i >= entries->size()) return;
            const Entry& e = (*entries)[i];
            QString why;
            std::set<int> used;
            const QImage image = renderEntry(e, assetsDir, why, &used);
            {
                std::lock_guard<std::mutex> lock(faultLock);
                wordsUsed.insert(used.begin(), used.end());
            }
            QByteArray bytes;
            const char* kind = "Png";
            if (!image.isNull()) {
                switch (e.format) {
                case Format::Jpeg:
                    bytes = jpegBytes(image, e.placeholder());
                    break;
                case Format::Bitmap:
                    bytes = bitmapBytes(image);
                    break;
                case Format::Icon:
                    bytes = iconBytes(image);
                    break;
                case Format::Cursor:
                    bytes = cursorBytes(image, *e.hotSpot);
                    break;
                case Format::Design:
                    if (e.readyPixels) {
                        bool opaque = false;
                        bytes = readyPixels(image, opaque);
                        kind = opaque ? "Opaque" : "Premultiplied";
                    } else {
                        bytes = pngBytes(image);
                    }
                    break;
                }
                if (bytes.isEmpty()) why = QString("line %1: %2 does not encode").arg(e.line).arg(e.name);
            }
            if (why.isEmpty() && e.format == Format::Design) {
                for (size_t k = 0; k < design.size(); ++k)
                    if (design[k] == &e) designBytes[k] = {bytes, kind};
                // For looking the design pictures over: DRUVEN_DESIGN_PNG_DIR=folder.
                const QString dir = qEnvironmentVariable("DRUVEN_DESIGN_PNG_DIR");
                if (!dir.isEmpty()) writeIfChanged(dir + "/" + e.name + ".png", pngBytes(image), why);
            } else if (why.isEmpty()) {
                writeIfChanged(runtimeDir + "/" + e.name, bytes, why);
            }
            if (!why.isEmpty()) {
                std::lock_guard<std::mutex> lock(faultLock);
                faults << why;
            }
        }
    };
    const unsigned n = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < n; ++t) threads.emplace_back(work);
    for (auto& t : threads) t.join();
    for (const Words& w : wordsNotFound(*entries, wordsUsed))
        faults << QString("line %1: no drawing of its language says '%2'").arg(w.line).arg(w.from);
    if (!faults.isEmpty()) {
        for (const QString& f : faults) std::fprintf(stderr, "%s: %s\n", qPrintable(manifest), qPrintable(f));
        return 1;
    }
    if (!writeIfChanged(designCpp, designSource(design, designBytes), error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    int placeholders = 0;
    for (const Entry& e : *entries) placeholders += e.placeholder();
    std::printf("druven-assetc: %zu pictures, %zu of the window design, %d not drawn yet\n", entries->size(),
                design.size(), placeholders);
    return 0;
}

int listPlaceholders(const QString& manifest) {
    QString error;
    const auto entries = readManifest(manifest, error);
    if (!entries) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(manifest), qPrintable(error));
        return 1;
    }
    for (const Entry& e : *entries)
        if (e.placeholder()) std::printf("%s\n", qPrintable(e.name));
    return 0;
}

// A contact sheet of rendered files for looking them over: each file decoded (a pointer with its
// hot spot marked in red), laid out in a grid over a checkerboard, and named.
int sheet(const QString& out, int columns, const QStringList& files) {
    std::vector<QImage> images;
    std::vector<QPoint> hots;
    int cellW = 40, cellH = 20;
    for (const QString& f : files) {
        QFile file(f);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
        QPoint hot(-1, -1);
        if (f.endsWith(".cur", Qt::CaseInsensitive) && bytes.size() > 22) {
            hot = QPoint(uchar(bytes[10]) | uchar(bytes[11]) << 8, uchar(bytes[12]) | uchar(bytes[13]) << 8);
            bytes[2] = 1;
        }
        QImage img = QImage::fromData(bytes);
        if (img.isNull()) img = QImage::fromData(bytes, "ico");
        images.push_back(img);
        hots.push_back(hot);
        cellW = std::max(cellW, img.width() * (img.width() <= 64 ? 3 : 1) + 8);
        cellH = std::max(cellH, img.height() * (img.width() <= 64 ? 3 : 1) + 22);
    }
    const int rows = (int(files.size()) + columns - 1) / columns;
    QImage canvas(cellW * columns, cellH * std::max(rows, 1), QImage::Format_RGB32);
    canvas.fill(QColor(60, 60, 70));
    QPainter p(&canvas);
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    p.setFont(font);
    for (size_t i = 0; i < images.size(); ++i) {
        const int x = int(i % columns) * cellW + 4, y = int(i / columns) * cellH + 4;
        const QImage& img = images[i];
        const int zoom = img.width() <= 64 ? 3 : 1;
        const QRect r(x, y, img.width() * zoom, img.height() * zoom);
        for (int cy = 0; cy < r.height(); cy += 8)
            for (int cx = 0; cx < r.width(); cx += 8)
                p.fillRect(QRect(r.x() + cx, r.y() + cy, 8, 8).intersected(r),
                           ((cx + cy) / 8) % 2 ? QColor(200, 200, 200) : QColor(240, 240, 240));
        p.drawImage(r, img);
        if (hots[i].x() >= 0) {
            p.setPen(QPen(Qt::red, 1));
            const QPoint h = r.topLeft() + hots[i] * zoom + QPoint(zoom / 2, zoom / 2);
            p.drawLine(h - QPoint(6, 0), h + QPoint(6, 0));
            p.drawLine(h - QPoint(0, 6), h + QPoint(0, 6));
        }
        p.setPen(Qt::white);
        p.drawText(QPoint(x, r.bottom() + 14), files[int(i)].section('/', -1));
    }
    p.end();
    return canvas.save(out) ? 0 : 1;
}

// The desktop's icon of the game at each size of the icon theme, drawn from the window icon's own
// drawing so that the large sizes stay sharp.
int icons(const QString& drawing, const QString& outDir, const QStringList& sizes) {
    QSvgRenderer svg(drawing);
    if (!svg.isValid()) {
        std::fprintf(stderr, "%s: not a drawing\n", qPrintable(drawing));
        return 1;
    }
    for (const QString& s : sizes) {
        const int size = s.toInt();
        if (size <= 0) return usage();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(0, 0, size, size));
        p.end();
        QDir().mkpath(outDir + "/" + s);
        QString why;
        if (!writeIfChanged(outDir + "/" + s + "/druven2002.png", pngBytes(image), why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == "render") return render(args[2], args[3], args[4], args[5]);
    if (args.size() == 3 && args[1] == "placeholders") return listPlaceholders(args[2]);
    if (args.size() >= 5 && args[1] == "sheet") return sheet(args[2], args[3].toInt(), args.mid(4));
    if (args.size() >= 5 && args[1] == "icons") return icons(args[2], args[3], args.mid(4));
    return usage();
}
