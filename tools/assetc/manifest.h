// SPDX-License-Identifier: GPL-3.0-or-later
// The picture manifest: one line per file of the runtime tree or picture of the window design,
// telling its format, its size, the pointer's hot spot and the drawing layers it is made of.
//
//   <format> <name> <W>x<H> [hot=X,Y] [layer ...]
//   format: jpg | ico | cur | bmp | design | pixels
//           (pixels: a design picture compiled in as pixels ready to draw rather than as PNG, for
//           the pictures of the first screen, which must not wait to be decoded)
//   layer:  file.svg[@X,Y[,W,H]][!flip]   an SVG drawing placed at X,Y (its own size, or W x H)
//           file.svg#id@X,Y,W,H[!flip]      one element of a drawing fitted to W x H (H 0: as tall
//                                           as the element's proportions make it)
//           deck:N                          card face N of the deck (0..52)
//           fill:#rrggbb                    a flat background colour
//
//   words <folder> "<text>" "<text in that language>"
//           a text of the drawings in another language: an entry whose name begins with that
//           language folder ("en/pict/pictc.jpg", "en/Image0") is drawn from the same drawings with
//           every text element that holds exactly <text> holding the other instead. Each such
//           entry stands for the entry of the same name without the folder, in its format and
//           size; it must change a text of its drawings, and each text must be used by one.
//
// A comment runs from a "#" that begins a word to the end of the line.
// An entry without layers is not drawn yet: the pipeline renders a marked placeholder for it.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace assetc {

enum class Format { Jpeg, Icon, Cursor, Bitmap, Design };

struct Layer {
    enum class Kind { Svg, Deck, Fill } kind = Kind::Svg;
    QString file;                // Svg: path relative to the assets folder
    QString element;             // Svg: the id of the one element drawn, or empty
    std::optional<QPointF> at;   // Svg: top-left corner; default 0,0
    std::optional<QSizeF> size;  // Svg: size; default the drawing's own
    bool flip = false;           // Svg: mirrored left to right
    int card = 0;                // Deck
    QColor color;                // Fill
};

// A text of the drawings and what it reads in a language edition.
struct Words {
    QString from;
    QString to;
    int line = 0;
};

struct Entry {
    Format format = Format::Jpeg;
    bool readyPixels = false;  // a design picture compiled in as pixels ready to draw ("pixels")
    QString name;  // a path in the runtime tree ("pict/pictc.jpg") or a design picture name
    QSize size;
    std::optional<QPoint> hotSpot;
    std::vector<Layer> layers;
    int line = 0;
    // For an entry in a language folder: the texts its drawings say in that language.
    std::vector<Words> words;
    bool placeholder() const { return layers.empty(); }
};

// Reads the manifest; on a fault, returns empty and sets error to "line N: ...".
std::optional<std::vector<Entry>> readManifest(const QString& path, QString& error);

}  // namespace assetc
