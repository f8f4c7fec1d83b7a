// SPDX-License-Identifier: GPL-3.0-or-later
// The picture compiler's own parts: the manifest it reads, the icon and pointer files it writes,
// read back by the game's decoder, the choice of a drawing's words by language, and the English
// pictures it made.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "manifest.h"
#include "render.h"
#include "ui/decode/pictures.h"
#include "ui/design.h"
#include "picture_image.h"
#include "ui/qt/images.h"
#include "writers.h"

namespace {

QString writeTemp(QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QImage sample() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 20; y < 32; ++y)
        for (int x = 0; x < 12; ++x) image.setPixel(x, y, qRgba(200, 40, 30, 255));
    image.setPixel(31, 0, qRgba(10, 200, 60, 255));
    return image;
}

TEST(AssetCompiler, APointerKeepsItsHotSpotAndItsSeeThroughParts) {
    QTemporaryDir dir;
    const QString path = writeTemp(dir, "p.cur", assetc::cursorBytes(sample(), QPoint(5, 27)));
    const auto cursor = ui::decodeCursor(path.toStdString());
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(QPoint(cursor->hotX, cursor->hotY), QPoint(5, 27));
    const QImage img = imageOf(cursor->picture);
    ASSERT_EQ(img.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(img.pixel(20, 5)), 0);
    EXPECT_EQ(qAlpha(img.pixel(5, 27)), 255);
    EXPECT_EQ(qRed(img.pixel(5, 27)), 200);
    // Bottom-up rows: the lone pixel at the top-right corner stays there.
    EXPECT_EQ(qGreen(img.pixel(31, 0)), 200);
    EXPECT_EQ(qAlpha(img.pixel(31, 31)), 0);
}

TEST(AssetCompiler, AnIconIsNoPointer) {
    QTemporaryDir dir;
    const QString icon = writeTemp(dir, "i.ico", assetc::iconBytes(sample()));
    const auto picture = ui::qt::toImage(ui::decodePicture(icon.toStdString()));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(picture->pixel(20, 5)), 0);
    EXPECT_EQ(qRed(picture->pixel(3, 25)), 200);
    EXPECT_FALSE(ui::decodeCursor(icon.toStdString()).has_value());
}

TEST(AssetCompiler, ManifestEntriesAndTheirLayers) {
    QTemporaryDir dir;
    const QString path =
        writeTemp(dir, "m.txt",
                  "# a comment\n"
                  "cur pict/1.cur 32x32 hot=16,3 items/a.svg   # trailing note\n"
                  "jpg pict/p.jpg 200x434 fill:#d8c7a0 scenes/s.svg@-184,-47,640,480 b.svg#head@1,2,30,0!flip\n"
                  "jpg cards/7.jpg 90x113 deck:7\n"
                  "design Form4.Image1 100x75\n"
                  "pixels Image0 353x312 en a.svg\n"
                  "cur pict/6.cur 32x32 hot=16,16 en items/bilet.svg\n");
    QString error;
    const auto entries = assetc::readManifest(path, error);
    ASSERT_TRUE(entries.has_value()) << error.toStdString();
    ASSERT_EQ(entries->size(), 6u);
    const auto& cur = (*entries)[0];
    EXPECT_EQ(cur.format, assetc::Format::Cursor);
    EXPECT_EQ(cur.hotSpot, QPoint(16, 3));
    ASSERT_EQ(cur.layers.size(), 1u);
    const auto& layers = (*entries)[1].layers;
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].kind, assetc::Layer::Kind::Fill);
    EXPECT_EQ(layers[0].color, QColor("#d8c7a0"));
    EXPECT_EQ(layers[1].at, QPointF(-184, -47));
    EXPECT_EQ(layers[1].size, QSizeF(640, 480));
    EXPECT_EQ(layers[2].element, "head");
    EXPECT_TRUE(layers[2].flip);
    EXPECT_EQ((*entries)[2].layers[0].card, 7);
    EXPECT_TRUE((*entries)[3].placeholder());
    EXPECT_FALSE((*entries)[3].readyPixels);
    EXPECT_EQ((*entries)[4].format, assetc::Format::Design);
    EXPECT_TRUE((*entries)[4].readyPixels);
    // "en" makes the picture in English too; it is a flag, not a layer.
    for (size_t i = 0; i < 4; ++i) EXPECT_FALSE((*entries)[i].english) << i;
    EXPECT_TRUE((*entries)[4].english);
    ASSERT_EQ((*entries)[4].layers.size(), 1u);
    EXPECT_EQ((*entries)[4].layers[0].file, "a.svg");
    EXPECT_TRUE((*entries)[5].english);
    EXPECT_EQ((*entries)[5].hotSpot, QPoint(16, 16));
    EXPECT_EQ((*entries)[5].layers.size(), 1u);
}

// A design picture compiled in as ready pixels draws as the picture it was made from, kept without
// alpha where it is opaque throughout; pixels that do not fill the picture's size are no picture.
TEST(AssetCompiler, ReadyPixelsAreThePicture) {
    QImage opaqueImage = sample().convertToFormat(QImage::Format_ARGB32);
    opaqueImage.fill(qRgb(10, 200, 30));
    opaqueImage.setPixel(3, 4, qRgb(250, 1, 2));
    const struct {
        QImage image;
        bool opaque;
    } cases[] = {{sample(), false}, {opaqueImage, true}};
    for (const auto& [image, isOpaque] : cases) {
        bool opaque = false;
        const QByteArray bytes = assetc::readyPixels(image, opaque);
        EXPECT_EQ(opaque, isOpaque);
        ui::DesignPicture d{"x", reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()),
                            image.width(), image.height(),
                            opaque ? ui::DesignData::Opaque : ui::DesignData::Premultiplied};
        // As the Qt backend draws it, and as the decoder gives it to any other backend.
        const auto drawn = ui::qt::designImage(d);
        ASSERT_TRUE(drawn.has_value());
        EXPECT_EQ(drawn->hasAlphaChannel(), !opaque);
        EXPECT_TRUE(drawn->convertToFormat(QImage::Format_ARGB32) == image.convertToFormat(QImage::Format_ARGB32));
        const auto picture = ui::decodeDesignPicture(d);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->opaque, opaque);
        const QImage straight(reinterpret_cast<const uchar*>(picture->pixels.data()), picture->width, picture->height,
                              QImage::Format_ARGB32);
        EXPECT_TRUE(straight == image.convertToFormat(QImage::Format_ARGB32));
        d.size -= 4;
        EXPECT_FALSE(ui::qt::designImage(d).has_value());
        EXPECT_FALSE(ui::decodeDesignPicture(d).has_value());
    }
}

// The program lets go of the pages of its compiled-in pictures once one is decoded: what is read there
// afterwards, the PNG bytes decoded again or the ready pixels of a picture drawn, is the same.
TEST(AssetCompiler, CompiledInPicturesStayTheSameAfterDecoding) {
    const ui::DesignPicture* ready = ui::findDesignPicture("Image0");
    ASSERT_NE(ready, nullptr);
    ASSERT_NE(ready->kind, ui::DesignData::Png);
    const QImage readyBefore = ui::qt::designImage(*ready)->copy();
    for (const char* name : {"corr", "devka1", "Image2"}) {
        const ui::DesignPicture* d = ui::findDesignPicture(name);
        ASSERT_NE(d, nullptr) << name;
        ASSERT_EQ(d->kind, ui::DesignData::Png) << name;
        const auto first = ui::qt::designImage(*d);
        const auto again = ui::qt::designImage(*d);
        ASSERT_TRUE(first.has_value() && again.has_value()) << name;
        EXPECT_EQ(first->size(), QSize(d->width, d->height)) << name;
        EXPECT_TRUE(*first == *again) << name;
    }
    EXPECT_TRUE(*ui::qt::designImage(*ready) == readyBefore);
}

TEST(AssetCompiler, ManifestFaultsNameTheirLine) {
    const struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"png pict/a.png 10x10", "unknown format"},
        {"jpg pict/a.jpg 10by10", "bad size"},
        {"cur pict/a.cur 32x32 a.svg", "needs hot"},
        {"cur pict/a.cur 32x32 hot=32,4", "outside the pointer"},
        {"jpg pict/a.jpg 10x10 hot=1,1", "only pointers"},
        {"jpg ../a.jpg 10x10", "outside the runtime tree"},
        {"jpg pict/a.jpg 10x10 ../x.svg", "outside the assets folder"},
        {"jpg pict/a.jpg 10x10 a.png", "bad layer"},
        {"jpg pict/a.jpg 10x10 deck:53", "bad card"},
        {"jpg pict/a.jpg 10x10 a.svg#head", "place and width"},
        {"ico pict/a.ico 300x300", "at most 256"},
        {"jpg pict/a.jpg 10x10 en", "not drawn yet has no English"},
        {"jpg en/pict/a.jpg 10x10 a.svg", "made by the flag en"},
        {"design en/Image0 10x10 a.svg", "made by the flag en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        QTemporaryDir dir;
        const QString path = writeTemp(dir, "m.txt", QByteArray("jpg pict/ok.jpg 4x4\n") + c.line + "\n");
        QString error;
        EXPECT_FALSE(assetc::readManifest(path, error).has_value());
        EXPECT_TRUE(error.startsWith("line 2:")) << error.toStdString();
        EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
    }
    QTemporaryDir dir;
    const QString twice = writeTemp(dir, "m.txt", "jpg pict/A.jpg 4x4\njpg Pict/a.JPG 4x4\n");
    QString error;
    EXPECT_FALSE(assetc::readManifest(twice, error).has_value());
    EXPECT_TRUE(error.contains("already made on line 1")) << error.toStdString();
}

// Drawing text needs the application's fonts.
void needGuiApplication() {
    if (QGuiApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "druven_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

// A manifest entry of one picture drawn from one drawing.
assetc::Entry oneDrawing(const QString& name, const QString& drawing, QSize size, int line) {
    assetc::Entry e;
    e.name = name;
    e.size = size;
    e.line = line;
    assetc::Layer layer;
    layer.file = drawing;
    e.layers.push_back(layer);
    return e;
}

TEST(AssetCompiler, AMissingDrawingIsAFaultNotAPlaceholder) {
    needGuiApplication();
    QTemporaryDir dir;
    assetc::Entry e = oneDrawing("pict/x.jpg", "nowhere.svg", QSize(20, 20), 3);
    QString error;
    EXPECT_TRUE(assetc::renderEntry(e, dir.path(), error).isNull());
    EXPECT_TRUE(error.contains("line 3")) << error.toStdString();
    // Without layers the entry is drawn as the tagged placeholder.
    e.layers.clear();
    error.clear();
    const QImage placeholder = assetc::renderEntry(e, dir.path(), error);
    ASSERT_FALSE(placeholder.isNull());
    EXPECT_EQ(placeholder.pixelColor(1, 1), QColor(255, 0, 255));
    EXPECT_EQ(placeholder.pixelColor(5, 1), QColor(0, 255, 0));
}

// A drawing with its words in two languages, each word a coloured square: red "ru" is the
// fallback of the first switch, green its English; blue is drawn in English only, outside any
// switch; the second switch names a language of no build first ("de"), then a regional English.
const char kTwoLanguages[] = R"svg(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 40 10" width="40" height="10">
<style type="text/css">.w{fill:#000000}</style>
<switch>
  <rect systemLanguage="en" x="0" y="0" width="10" height="10" fill="#00ff00"/>
  <rect x="0" y="0" width="10" height="10" fill="#ff0000"/>
</switch>
<rect systemLanguage="en" x="10" y="0" width="10" height="10" fill="#0000ff"/>
<switch transform="translate(20,0)">
  <rect systemLanguage="de" width="10" height="10" fill="#ffff00"/>
  <g systemLanguage="en-GB"><rect width="10" height="10" fill="#00ffff"/></g>
  <rect width="10" height="10" fill="#ff00ff"/>
</switch>
<rect id="tag" class="w" x="30" y="0" width="10" height="10"/>
</svg>
)svg";

// The squares of the fixture as rendered: fill colour of each (transparent where none).
std::vector<QColor> squares(const QString& assets, const QString& language) {
    assetc::Entry e = oneDrawing("pict/x.png", "two.svg", QSize(40, 10), 1);
    e.format = assetc::Format::Design;
    QString error;
    const QImage image = assetc::renderEntry(e, assets, language, error);
    EXPECT_FALSE(image.isNull()) << error.toStdString();
    std::vector<QColor> colours;
    for (int x = 5; x < 40; x += 10) colours.push_back(image.isNull() ? QColor() : image.pixelColor(x, 5));
    return colours;
}

TEST(AssetCompiler, ADrawingSpeaksTheLanguageAskedForWhateverTheMachineSpeaks) {
    needGuiApplication();
    QTemporaryDir dir;
    writeTemp(dir, "two.svg", kTwoLanguages);
    const QColor none(0, 0, 0, 0);
    const struct {
        const char* language;
        std::vector<QColor> want;
    } cases[] = {
        {"ru", {QColor(255, 0, 0), none, QColor(255, 0, 255), QColor(0, 0, 0)}},
        {"en", {QColor(0, 255, 0), QColor(0, 0, 255), QColor(0, 255, 255), QColor(0, 0, 0)}},
        {"EN", {QColor(0, 255, 0), QColor(0, 0, 255), QColor(0, 255, 255), QColor(0, 0, 0)}},
        // "e" is no prefix of "en" at a hyphen.
        {"e", {QColor(255, 0, 0), none, QColor(255, 0, 255), QColor(0, 0, 0)}},
        {"de", {QColor(255, 0, 0), none, QColor(255, 255, 0), QColor(0, 0, 0)}},
    };
    // QtSvg left to itself chooses by the locale of the process; the build must not.
    for (const char* machine : {"en_US", "ru_RU", "de_DE"}) {
        QLocale::setDefault(QLocale(machine));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(machine) + " building " + c.language);
            const auto got = squares(dir.path(), c.language);
            ASSERT_EQ(got.size(), c.want.size());
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(got[i].rgba(), c.want[i].rgba()) << "square " << i << ": " << got[i].name(QColor::HexArgb).toStdString();
        }
    }
    QLocale::setDefault(QLocale::system());
}

TEST(AssetCompiler, TheLanguagesOfADrawing) {
    EXPECT_TRUE(assetc::speaks(kTwoLanguages, "en"));
    EXPECT_TRUE(assetc::speaks(kTwoLanguages, "de"));
    EXPECT_FALSE(assetc::speaks(kTwoLanguages, "fr"));
    EXPECT_FALSE(assetc::speaks("<svg xmlns=\"http://www.w3.org/2000/svg\"><text>ЭКЗАМЕН</text></svg>", "en"));
    // The drawing chosen for a language is still the same drawing: its namespaces, styles and ids.
    QString error;
    const QByteArray english = assetc::drawingIn(kTwoLanguages, "en", error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_FALSE(english.contains("switch"));
    EXPECT_FALSE(english.contains("#ff0000"));
    EXPECT_FALSE(english.contains("#ffff00"));
    EXPECT_TRUE(english.contains(".w{fill:#000000}"));
    EXPECT_TRUE(english.contains("id=\"tag\""));
    EXPECT_TRUE(english.contains("xmlns=\"http://www.w3.org/2000/svg\""));
    // A drawing that is no XML is a fault, not an empty picture.
    error.clear();
    EXPECT_TRUE(assetc::drawingIn("<svg><switch><rect></svg>", "en", error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// The pictures the asset build made: every entry marked en has an English picture beside the
// Russian one (in the runtime tree's en/ folder, or compiled in under "en/"), of the same size and
// visibly not the same picture; no other entry has one.
std::optional<QImage> builtImage(const assetc::Entry& e, bool english) {
    if (e.format == assetc::Format::Design) {
        const ui::DesignPicture* d = ui::findDesignPicture((english ? "en/" : "") + e.name.toStdString());
        if (!d) return std::nullopt;
        const auto p = ui::decodeDesignPicture(*d);
        if (!p) return std::nullopt;
        return imageOf(*p);
    }
    const std::filesystem::path path =
        std::filesystem::path(DRUVEN_RUNTIME_DIR) / (english ? "en" : "") / e.name.toStdString();
    if (!std::filesystem::exists(path)) return std::nullopt;
    if (e.format == assetc::Format::Cursor) {
        const auto c = ui::decodeCursor(path);
        if (!c) return std::nullopt;
        return imageOf(c->picture);
    }
    const auto p = ui::decodePicture(path);
    if (!p) return std::nullopt;
    return imageOf(*p);
}

TEST(AssetCompiler, EveryPictureMarkedEnglishHasItsOwnEnglishPicture) {
    QString error;
    const auto entries =
        assetc::readManifest(QString(DRUVEN_SOURCE_DIR) + "/assets/pictures/manifest.txt", error);
    ASSERT_TRUE(entries.has_value()) << error.toStdString();
    int english = 0;
    for (const assetc::Entry& e : *entries) {
        SCOPED_TRACE(e.name.toStdString());
        const auto translated = builtImage(e, true);
        if (!e.english) {
            EXPECT_FALSE(translated.has_value()) << "an English picture of a picture not marked en";
            continue;
        }
        ++english;
        const auto russian = builtImage(e, false);
        ASSERT_TRUE(russian.has_value());
        ASSERT_TRUE(translated.has_value()) << "no English picture";
        ASSERT_EQ(translated->size(), russian->size());
        int differing = 0;
        for (int y = 0; y < russian->height(); ++y)
            for (int x = 0; x < russian->width(); ++x) {
                const QRgb a = russian->pixel(x, y), b = translated->pixel(x, y);
                differing += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                                 std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b)) > 60;
            }
        EXPECT_GE(differing, 4) << "the English picture is the Russian one";
        if (e.format == assetc::Format::Design) {
            // As the game asks for it in either language.
            EXPECT_EQ(ui::findDesignPicture(e.name.toStdString(), "en"), ui::findDesignPicture("en/" + e.name.toStdString()));
            EXPECT_EQ(ui::findDesignPicture(e.name.toStdString(), "ru"), ui::findDesignPicture(e.name.toStdString()));
        }
    }
    EXPECT_GT(english, 0);
    // A picture without words falls back to the one picture there is.
    ASSERT_NE(ui::findDesignPicture("devka1"), nullptr);
    EXPECT_EQ(ui::findDesignPicture("devka1", "en"), ui::findDesignPicture("devka1"));
    EXPECT_EQ(ui::findDesignPicture("no such picture", "en"), nullptr);
}

}  // namespace
