// SPDX-License-Identifier: GPL-3.0-or-later
#include "render.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <vector>

namespace assetc {

namespace {

// systemLanguage="en, de-AT": true when one of the tags is the language or begins with it and a
// hyphen ("en" takes "en-GB").
bool languageMatches(QStringView tags, const QString& language) {
    for (QStringView tag : tags.split(u',')) {
        tag = tag.trimmed();
        if (tag.compare(language, Qt::CaseInsensitive) == 0) return true;
        // The size is tested first so that the index stays inside the tag. For "en", the tag "eng"
        // fails because its third letter is not a hyphen.
        if (tag.size() > language.size() && tag[language.size()] == u'-' &&
            tag.left(language.size()).compare(language, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// An element without the attribute is kept in every language.
bool leftOut(const QXmlStreamAttributes& attributes, const QString& language) {
    return attributes.hasAttribute("systemLanguage") &&
           !languageMatches(attributes.value("systemLanguage"), language);
}

// A file that does not open gives no bytes. drawingIn then reports an XML error, while speaks just
// answers false.
QByteArray readDrawing(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Copies the drawing token by token from reader to writer, dropping the elements meant for other
// languages. On a fault it returns nothing and sets error. On success error is left untouched, so
// the caller must pass it in empty to be able to test it.
QByteArray drawingIn(const QByteArray& svg, const QString& language, QString& error) {
    QXmlStreamReader in(svg);
    QByteArray out;
    QXmlStreamWriter w(&out);
    // For each open element: whether it is a switch, and whether that switch has kept a child.
    struct Open {
        bool isSwitch = false;
        bool kept = false;
    };
    std::vector<Open> open;
    int skipping = 0;  // the depth inside an element left out
    while (!in.atEnd()) {
        in.readNext();
        // For a left-out <g><text/></g> the depth goes 1, 2, 1, 0. The closing tag that brings it
        // to 0 is swallowed here too, so neither the writer nor the open list sees an end without
        // its start.
        if (skipping > 0) {
            if (in.isStartElement()) ++skipping;
            if (in.isEndElement()) --skipping;
            continue;
        }
        if (in.isStartElement()) {
            const bool inSwitch = !open.empty() && open.back().isSwitch;
            // A switch shows its first fitting child only. With a child tagged "en" followed by an
            // untagged one, English keeps the first and drops the second, while another language
            // drops the first and keeps the second.
            if (leftOut(in.attributes(), language) || (inSwitch && open.back().kept)) {
                skipping = 1;
                continue;
            }
            // This must come before the push below, while the last open element is still the
            // parent.
            if (inSwitch) open.back().kept = true;
            // Names are written as the drawing spells them, prefixes and namespace declarations
            // included, so the drawing chosen reads as the one written.
            const bool isSwitch = in.name() == u"switch";
            // The choice is already made, so the switch becomes a plain group. A prefix is kept,
            // "svg:switch" giving "svg:g", to stay in the same namespace. The writer closes
            // whichever element it has open, so the end tag matches the new name.
            w.writeStartElement(!isSwitch ? in.qualifiedName().toString()
                                : in.prefix().isEmpty() ? QString("g")
                                                        : in.prefix().toString() + ":g");
            for (const QXmlStreamNamespaceDeclaration& d : in.namespaceDeclarations())
                w.writeAttribute(d.prefix().isEmpty() ? QString("xmlns") : "xmlns:" + d.prefix().toString(),
                                 d.namespaceUri().toString());
            for (const QXmlStreamAttribute& a : in.attributes())
                if (a.qualifiedName() != u"systemLanguage") w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            open.push_back({isSwitch, false});
            // The start tag is already written by hand. Going on to writeCurrentToken would write
            // it twice.
            continue;
        } else if (in.isEndElement()) {
            if (!open.empty()) open.pop_back();
        }
        if (!in.hasError()) w.writeCurrentToken(in);
    }
    // The loop also ends on a fault, when out may hold half a drawing.
    if (in.hasError()) {
        error = QString("line %1: %2").arg(in.lineNumber()).arg(in.errorString());
        return {};
    }
    return out;
}

// Stops at the first matching tag. A malformed drawing is no fault here and gives false unless a
// match came before the break.
bool speaks(const QByteArray& svg, const QString& language) {
    QXmlStreamReader in(svg);
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement() && in.attributes().hasAttribute("systemLanguage") &&
            languageMatches(in.attributes().value("systemLanguage"), language))
            return true;
    }
    return false;
}

// Looks through each drawing file whole, even when the layer draws one element of it. True
// therefore does not prove that the entry looks different in that language; render finds that out
// by comparing the images.
bool entrySpeaks(const Entry& entry, const QString& assetsDir, const QString& language) {
    for (const Layer& layer : entry.layers)
        if (layer.kind == Layer::Kind::Svg && speaks(readDrawing(assetsDir + "/" + layer.file), language)) return true;
    return false;
}

void drawPlaceholder(QImage& image, const QString& name) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect r = image.rect();
    p.fillRect(r, QColor(200, 200, 200));
    p.setPen(QPen(QColor(170, 170, 170), 2));
    // The stripes start one height left of the image so that they also cover its upper left
    // corner.
    for (int d = -r.height(); d < r.width(); d += 12) p.drawLine(d, r.height(), d + r.height(), 0);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // The name, as large as fits.
    const QString label = name.section('/', -1);
    QFont font("DejaVu Sans");
    // A height of 60 starts at 20 pixels, 300 at the cap of 28, and 12 at the floor of 6.
    int px = std::max(6, std::min(r.height() / 3, 28));
    for (; px > 6; --px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).horizontalAdvance(label) <= r.width() - 4) break;
    }
    // Needed when the loop runs down to 6, as the font then still holds the last size tried, or
    // none.
    font.setPixelSize(px);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter | Qt::TextWrapAnywhere, label);
    p.fillRect(QRect(0, 0, 4, 4), QColor(255, 0, 255));
    p.fillRect(QRect(4, 0, 4, 4), QColor(0, 255, 0));
}

// Paints the layers in the order of the manifest line, each over those before it. A fault in one
// gives a null image with error set, and the caller must test for the null image.
QImage renderEntry(const Entry& entry, const QString& assetsDir, const QString& language, QString& error) {
    const bool transparent =
        entry.format == Format::Icon || entry.format == Format::Cursor || entry.format == Format::Design;
    QImage image(entry.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(transparent ? Qt::transparent : Qt::white);
    if (entry.placeholder()) {
        drawPlaceholder(image, entry.name);
        return image;
    }
    for (const Layer& layer : entry.layers) {
        switch (layer.kind) {
        case Layer::Kind::Fill: {
            // Each painter lives in its own block, so it has ended before the next layer paints on
            // the same image.
            QPainter p(&image);
            p.fillRect(image.rect(), layer.color);
            break;
        }
        case Layer::Kind::Deck:
            drawCard(image, layer.card);
            break;
        case Layer::Kind::Svg: {
            const QString path = assetsDir + "/" + layer.file;
            if (!QFile::exists(path)) {
                error = QString("line %1: no drawing %2").arg(entry.line).arg(layer.file);
                return {};
            }
            QString why;
            const QByteArray drawing = drawingIn(readDrawing(path), language, why);
            if (!why.isEmpty()) {
                error = QString("line %1: the drawing %2 does not read: %3").arg(entry.line).arg(layer.file, why);
                return {};
            }
            QSvgRenderer svg(drawing);
            // Well-formed XML that is not an SVG drawing gets through drawingIn and is caught
            // here.
            if (!svg.isValid()) {
                error = QString("line %1: the drawing %2 does not read").arg(entry.line).arg(layer.file);
                return {};
            }
            const QPointF at = layer.at.value_or(QPointF(0, 0));
            const QSizeF own = svg.viewBoxF().isValid() ? svg.viewBoxF().size() : QSizeF(svg.defaultSize());
            // For an entry of 64 x 64 and a drawing of 100 x 50, "a.svg" fills 64 x 64,
            // "a.svg@5,5" is drawn at 100 x 50, and "a.svg@5,5,20,10" at 20 x 10.
            QSizeF size = layer.size.value_or(layer.at ? own : QSizeF(entry.size));
            if (!layer.element.isEmpty()) {
                if (!svg.elementExists(layer.element)) {
                    error = QString("line %1: %2 has no element %3").arg(entry.line).arg(layer.file, layer.element);
                    return {};
                }
                // The bounds leave out the transforms of the element's parents, so these are
                // applied before the proportions are taken.
                const QRectF b = svg.transformForElement(layer.element).mapRect(svg.boundsOnElement(layer.element));
                // An element measuring 40 x 20 placed at width 30 gets height 15. One without
                // width is left alone, to avoid dividing by zero.
                if (size.height() <= 0 && b.width() > 0) size.setHeight(size.width() * b.height() / b.width());
            }
            auto draw = [&](QPainter& p, const QRectF& bounds) {
                if (layer.element.isEmpty())
                    svg.render(&p, bounds);
                else
                    svg.render(&p, layer.element, bounds);
            };
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            if (layer.flip) {
                // Mirrors within the same rectangle. At x 10 and width 30 the origin moves to 40,
                // and with x reversed the drawing runs from 40 back to 10. The size must be final
                // by now.
                p.translate(at.x() + size.width(), at.y());
                p.scale(-1, 1);
                draw(p, QRectF(QPointF(0, 0), size));
            } else {
                draw(p, QRectF(at, size));
            }
            break;
        }
        }
    }
    return image;
}

}  // namespace assetc
