// SPDX-License-Identifier: GPL-3.0-or-later
// The picture compiler's own parts: the manifest it reads and the icon and pointer files it
// writes, read back by the game's decoder.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <set>
#include <string>

#include "manifest.h"
#include "render.h"
#include "ui/decode/pictures.h"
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
                  "pixels Image0 353x312 a.svg\n");
    QString error;
    const auto entries = assetc::readManifest(path, error);
    ASSERT_TRUE(entries.has_value()) << error.toStdString();
    ASSERT_EQ(entries->size(), 5u);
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

TEST(AssetCompiler, AMissingDrawingIsAFaultNotAPlaceholder) {
    needGuiApplication();
    QTemporaryDir dir;
    assetc::Entry e;
    e.name = "pict/x.jpg";
    e.size = QSize(20, 20);
    e.line = 3;
    assetc::Layer layer;
    layer.file = "nowhere.svg";
    e.layers.push_back(layer);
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

// A language edition's picture: the same drawings, their texts swapped for the manifest's words.
TEST(AssetCompiler, ALanguageEditionSwapsTheTextsOfTheDrawings) {
    needGuiApplication();
    QTemporaryDir dir;
    writeTemp(dir, "sign.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"20\"><rect width=\"60\" height=\"20\" "
              "fill=\"#fff\"/><text x=\"2\" y=\"15\" font-size=\"14\">ВХОД</text></svg>");
    writeTemp(dir, "plain.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"20\"><rect width=\"60\" height=\"20\"/></svg>");
    const QString path = writeTemp(dir, "m.txt",
                                   "words en \"ВХОД\" \"IN & OUT\"\n"
                                   "words en \"ВЫХОД\" \"EXIT\"\n"
                                   "jpg pict/sign.jpg 60x20 sign.svg\n"
                                   "jpg en/pict/sign.jpg 60x20 sign.svg\n"
                                   "jpg en/pict/plain.jpg 60x20 plain.svg\n"
                                   "jpg pict/plain.jpg 60x20 plain.svg\n");
    QString error;
    const auto entries = assetc::readManifest(path, error);
    ASSERT_TRUE(entries.has_value()) << error.toStdString();
    ASSERT_EQ(entries->size(), 4u);
    EXPECT_TRUE((*entries)[0].words.empty());
    ASSERT_EQ((*entries)[1].words.size(), 2u);
    std::set<int> found;
    const QImage russian = assetc::renderEntry((*entries)[0], dir.path(), error, &found);
    const QImage english = assetc::renderEntry((*entries)[1], dir.path(), error, &found);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_NE(russian, english);
    EXPECT_EQ(found, std::set<int>{1});
    // The text that no drawing holds is reported, and so is an entry of the language that swaps nothing.
    const auto notFound = assetc::wordsNotFound(*entries, found);
    ASSERT_EQ(notFound.size(), 1u);
    EXPECT_EQ(notFound[0].line, 2);
    EXPECT_TRUE(assetc::renderEntry((*entries)[2], dir.path(), error).isNull());
    EXPECT_TRUE(error.contains("line 5")) << error.toStdString();
    // The texts are swapped whole, and written as the drawing's XML needs them.
    std::set<int> used;
    EXPECT_EQ(assetc::swapWords("<text>ВХОД</text><text>ВХОДА</text><tspan>ВХОД</tspan>", (*entries)[1].words, used),
              QByteArray("<text>IN &amp; OUT</text><text>ВХОДА</text><tspan>IN &amp; OUT</tspan>"));
    // A words line that cannot be read or gives a text twice, and an entry of the language that stands
    // for no picture of the game folder or differs from it in format or size, fail with their line.
    for (const char* bad : {"words en ВХОД EXIT", "words \"ВХОД\" \"EXIT\"", "words en \"ВХОД\" \"AGAIN\"",
                            "jpg en/pict/other.jpg 60x20 sign.svg", "jpg en/pict/sign.jpg 60x21 sign.svg",
                            "ico en/pict/sign.jpg 60x20 sign.svg"}) {
        const QString m =
            writeTemp(dir, "bad.txt", QByteArray("words en \"ВХОД\" \"IN\"\n") + bad + "\njpg pict/sign.jpg 60x20 sign.svg\n");
        EXPECT_FALSE(assetc::readManifest(m, error).has_value()) << bad;
        EXPECT_TRUE(error.startsWith("line 2:")) << error.toStdString();
    }
}

}  // namespace
