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
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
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

// A design picture as compiled in: its name, size, bytes and how they hold it (a ui::DesignData).
struct DesignBytes {
    QString name;
    QSize size;
    QByteArray bytes;
    const char* kind = "Png";
};

QByteArray designSource(const std::vector<DesignBytes>& pictures) {
    QByteArray out;
    out += "// Made by druven-assetc from assets/pictures; do not edit.\n";
    out += "#include \"ui/design.h\"\n\n#include <cstring>\n\nnamespace {\n\n";
    static const char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < pictures.size(); ++i) {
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
    for (size_t i = 0; i < pictures.size(); ++i) {
        const DesignBytes& p = pictures[i];
        out += QString("    {\"%1\", %2, sizeof %2, %3, %4, ui::DesignData::%5},\n")
                   .arg(p.name, cIdentifier(int(i)))
                   .arg(p.size.width())
                   .arg(p.size.height())
                   .arg(QString::fromLatin1(p.kind))
                   .toUtf8();
    }
    out += "};\n\n}  // namespace\n\n";
    out +=
        "const ui::DesignPicture* ui::findDesignPicture(const std::string& name) {\n"
        "    for (const DesignPicture& p : kPictures)\n"
        "        if (name == p.name) return &p;\n"
        "    return nullptr;\n"
        "}\n";
    return out;
}

// The entry's image in the format its file (or the design table) holds; empty when it does not
// encode.
QByteArray encode(const Entry& e, const QImage& image, const char*& kind) {
    kind = "Png";
    switch (e.format) {
    case Format::Jpeg:
        return jpegBytes(image, e.placeholder());
    case Format::Bitmap:
        return bitmapBytes(image);
    case Format::Icon:
        return iconBytes(image);
    case Format::Cursor:
        return cursorBytes(image, *e.hotSpot);
    case Format::Design:
        if (e.readyPixels) {
            bool opaque = false;
            const QByteArray bytes = readyPixels(image, opaque);
            kind = opaque ? "Opaque" : "Premultiplied";
            return bytes;
        }
        return pngBytes(image);
    }
    return {};
}

// The English edition's pictures live in the runtime tree's en/ folder and in the design table
// under "en/" and the name; the game looks there first and falls back to the Russian picture.
const QString kEnglish = QStringLiteral("en");

int render(const QString& manifest, const QString& assetsDir, const QString& runtimeDir, const QString& designCpp) {
    QString error;
    const auto entries = readManifest(manifest, error);
    if (!entries) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(manifest), qPrintable(error));
        return 1;
    }
    // One slot per design picture and language, in the manifest's order, the English after the Russian.
    std::vector<std::vector<DesignBytes>> design(entries->size());

    std::atomic<size_t> next{0};
    std::mutex faultLock;
    QStringList faults;
    int english = 0;
    auto work = [&] {
        for (;;) {
            const size_t i = next++;
            if (i >= entries->size()) return;
            const Entry& e = (*entries)[i];
            QString why;
            std::vector<QString> languages = {kBaseLanguage};
            if (e.english || entrySpeaks(e, assetsDir, kEnglish)) languages.push_back(kEnglish);
            QImage base;
            for (const QString& language : languages) {
                const QImage image = renderEntry(e, assetsDir, language, why);
                if (image.isNull()) break;
                const bool translated = language != kBaseLanguage;
                if (translated) {
                    // Only the entries marked en are made in English, and every one of them differs.
                    if (!e.english) {
                        if (image != base)
                            why = QString("line %1: %2 shows English words; mark it en").arg(e.line).arg(e.name);
                        break;
                    }
                    if (image == base) {
                        why = QString("line %1: %2 is marked en but reads the same in English").arg(e.line).arg(e.name);
                        break;
                    }
                } else {
                    base = image;
                }
                const char* kind = "Png";
                const QByteArray bytes = encode(e, image, kind);
                if (bytes.isEmpty()) {
                    why = QString("line %1: %2 does not encode").arg(e.line).arg(e.name);
                    break;
                }
                const QString name = translated ? kEnglish + "/" + e.name : e.name;
                if (e.format == Format::Design) {
                    design[i].push_back({name, e.size, bytes, kind});
                    // For looking the design pictures over: DRUVEN_DESIGN_PNG_DIR=folder.
                    const QString dir = qEnvironmentVariable("DRUVEN_DESIGN_PNG_DIR");
                    if (!dir.isEmpty()) writeIfChanged(dir + "/" + name + ".png", pngBytes(image), why);
                } else {
                    writeIfChanged(runtimeDir + "/" + name, bytes, why);
                }
                if (!why.isEmpty()) break;
            }
            // An English picture left from a build when the entry still had words in English
            // would show the player old words.
            if (!e.english && e.format != Format::Design) QFile::remove(runtimeDir + "/" + kEnglish + "/" + e.name);
            std::lock_guard<std::mutex> lock(faultLock);
            if (!why.isEmpty()) faults << why;
            english += e.english;
        }
    };
    const unsigned n = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < n; ++t) threads.emplace_back(work);
    for (auto& t : threads) t.join();
    if (!faults.isEmpty()) {
        for (const QString& f : faults) std::fprintf(stderr, "%s: %s\n", qPrintable(manifest), qPrintable(f));
        return 1;
    }
    std::vector<DesignBytes> table;
    for (auto& pictures : design)
        for (DesignBytes& p : pictures) table.push_back(std::move(p));
    if (!writeIfChanged(designCpp, designSource(table), error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    int placeholders = 0;
    for (const Entry& e : *entries) placeholders += e.placeholder();
    const auto designs = std::count_if(entries->begin(), entries->end(), [](const Entry& e) { return e.format == Format::Design; });
    std::printf("druven-assetc: %zu pictures, %zu of the window design, %d also in English, %d not drawn yet\n",
                entries->size(), size_t(designs), english, placeholders);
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
    QFile file(drawing);
    QString why;
    const QByteArray bytes = drawingIn(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), kBaseLanguage, why);
    QSvgRenderer svg(bytes);
    if (!why.isEmpty() || !svg.isValid()) {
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
