// SPDX-License-Identifier: GPL-3.0-or-later
// The picture manifest: one line per file of the runtime tree or picture of the window design,
// telling its format, its size, the pointer's hot spot and the drawing layers it is made of.
//
//   <format> <name> <W>x<H> [hot=X,Y] [en] [layer ...]
//   format: jpg | ico | cur | bmp | design | pixels
//           (pixels: a design picture compiled in as pixels ready to draw rather than as PNG, for
//           the pictures of the first screen, which must not wait to be decoded)
//   en:     the picture has words in English too: it is also rendered in English, into
//           <runtime>/en/<name> (a design picture: compiled in under the name "en/<name>"), from the
//           same drawings with their English alternatives chosen (see drawingIn in render.h)
//   layer:  file.svg[@X,Y[,W,H]][!flip]   an SVG drawing placed at X,Y (its own size, or W x H)
//           file.svg#id@X,Y,W,H[!flip]      one element of a drawing fitted to W x H (H 0: as tall
//                                           as the element's proportions make it)
//           deck:N                          card face N of the deck (0..52)
//           fill:#rrggbb                    a flat background colour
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

struct Entry {
    Format format = Format::Jpeg;
    bool readyPixels = false;  // a design picture compiled in as pixels ready to draw ("pixels")
    QString name;  // a path in the runtime tree ("pict/pictc.jpg") or a design picture name
    QSize size;
    std::optional<QPoint> hotSpot;
    bool english = false;  // also rendered in English ("en")
    std::vector<Layer> layers;
    int line = 0;
    bool placeholder() const { return layers.empty(); }
};

// Reads the manifest; on a fault, returns empty and sets error to "line N: ...".
std::optional<std::vector<Entry>> readManifest(const QString& path, QString& error);

}  // namespace assetc
