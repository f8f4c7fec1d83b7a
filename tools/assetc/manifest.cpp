// SPDX-License-Identifier: GPL-3.0-or-later
#include "manifest.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace assetc {

namespace {

// Reads the manifest's text into a list of entries, or into nothing and a message at the first
// fault. readManifest goes line by line: it cuts the comment, takes format, name and size from
// fixed places, then a hot spot and the English flag if they come next, and hands the remaining
// words to layerOf. The two helpers return an empty optional for a word they don't know. layerOf
// also says what is wrong, and readManifest puts the line number before it.
std::optional<Format> formatOf(const QString& word) {
    if (word == "jpg") return Format::Jpeg;
    if (word == "ico") return Format::Icon;
    if (word == "cur") return Format::Cursor;
    if (word == "bmp") return Format::Bitmap;
    if (word == "design" || word == "pixels") return Format::Design;
    return std::nullopt;
}

std::optional<Layer> layerOf(const QString& word, QString& error) {
    Layer layer;
    if (word.startsWith("deck:")) {
        bool ok = false;
        layer.kind = Layer::Kind::Deck;
        layer.card = word.mid(5).toInt(&ok);
        // A number that does not parse clears ok, so "deck:" and "deck:x" fail here just as
        // "deck:53" does.
        if (!ok || layer.card < 0 || layer.card > 52) {
            error = "bad card '" + word + "'";
            return std::nullopt;
        }
        return layer;
    }
    if (word.startsWith("fill:")) {
        layer.kind = Layer::Kind::Fill;
        layer.color = QColor(word.mid(5));
        if (!layer.color.isValid()) {
            error = "bad colour '" + word + "'";
            return std::nullopt;
        }
        return layer;
    }
    // Captures: 1 file, 2 element, 3 and 4 the place, 5 and 6 the size, 7 the flip.
    // "a.svg#head@-4,10,30,0!flip" fills all seven. A size can only follow a place, and only the
    // place may be negative.
    static const QRegularExpression svg(
        R"(^([A-Za-z0-9_./-]+\.svg)(?:#([A-Za-z0-9_-]+))?(?:@(-?[0-9.]+),(-?[0-9.]+)(?:,([0-9.]+),([0-9.]+))?)?(!flip)?$)");
    const auto m = svg.match(word);
    if (!m.hasMatch()) {
        error = "bad layer '" + word + "'";
        return std::nullopt;
    }
    layer.file = m.captured(1);
    if (layer.file.contains("..")) {
        error = "layer outside the assets folder '" + word + "'";
        return std::nullopt;
    }
    layer.element = m.captured(2);
    // An absent place is kept apart from "@0,0": renderEntry stretches a whole drawing without a
    // place over the entry, but gives one with a place its own size.
    if (m.capturedLength(3)) layer.at = QPointF(m.captured(3).toDouble(), m.captured(4).toDouble());
    if (m.capturedLength(5)) layer.size = QSizeF(m.captured(5).toDouble(), m.captured(6).toDouble());
    layer.flip = m.capturedLength(7) > 0;
    // Without this, renderEntry would fit the element to the size of the whole drawing. A height
    // of 0 passes, as renderEntry works it out from the width.
    if (!layer.element.isEmpty() && !layer.size) {
        error = "a part of a drawing needs its place and width '" + word + "'";
        return std::nullopt;
    }
    return layer;
}

}  // namespace

// An empty file, or one with only comments, gives an empty list and no fault.
std::optional<std::vector<Entry>> readManifest(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    std::vector<Entry> entries;
    int number = 0;
    static const QRegularExpression sizeRe(R"(^([0-9]+)x([0-9]+)$)");
    static const QRegularExpression hotRe(R"(^hot=([0-9]+),([0-9]+)$)");
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        ++number;
        // A comment starts at a '#' that begins a word ("fill:#d8c7a0" and "a.svg#head" are layers).
        static const QRegularExpression comment(R"((^|\s)#.*$)");
        const QString line = QString(raw).remove(comment).trimmed();
        if (line.isEmpty()) continue;
        const QStringList words = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        // Returns an empty optional, so "return fail(...)" both sets the message and ends the
        // reading.
        auto fail = [&](const QString& what) {
            error = QString("line %1: %2").arg(number).arg(what);
            return std::nullopt;
        };
        if (words.size() < 3) return fail("needs a format, a name and a size");
        Entry e;
        e.line = number;
        const auto format = formatOf(words[0]);
        if (!format) return fail("unknown format '" + words[0] + "'");
        e.format = *format;
        e.readyPixels = words[0] == "pixels";
        e.name = words[1];
        const auto sm = sizeRe.match(words[2]);
        if (!sm.hasMatch()) return fail("bad size '" + words[2] + "'");
        e.size = QSize(sm.captured(1).toInt(), sm.captured(2).toInt());
        // A number too large for an int converts to 0, so it is refused here along with a true 0.
        if (e.size.isEmpty() || e.size.width() > 4096 || e.size.height() > 4096) return fail("bad size");
        // Icon and pointer files hold each side in one byte, where 0 stands for 256.
        if ((e.format == Format::Icon || e.format == Format::Cursor) && (e.size.width() > 256 || e.size.height() > 256))
            return fail("icons and pointers are at most 256 x 256");
        int i = 3;
        // The hot spot is looked for only right after the size. Further on, the word would reach
        // layerOf and fail as a bad layer.
        if (i < words.size()) {
            const auto hm = hotRe.match(words[i]);
            if (hm.hasMatch()) {
                e.hotSpot = QPoint(hm.captured(1).toInt(), hm.captured(2).toInt());
                ++i;
            }
        }
        if (e.format == Format::Cursor) {
            if (!e.hotSpot) return fail("a pointer needs hot=X,Y");
            // Hot spots count from 0, so in a pointer 32 wide the last column is 31.
            if (e.hotSpot->x() >= e.size.width() || e.hotSpot->y() >= e.size.height())
                return fail("the hot spot lies outside the pointer");
        } else if (e.hotSpot) {
            return fail("only pointers have a hot spot");
        }
        if (i < words.size() && words[i] == "en") {
            e.english = true;
            ++i;
        }
        // With no words left there are no layers, which makes the entry a placeholder.
        if (e.english && i == words.size()) return fail("a picture not drawn yet has no English");
        if (e.name.startsWith("en/", Qt::CaseInsensitive))
            return fail("the English pictures are made by the flag en, not named");
        // A design name is a key in the compiled table and not a path in the runtime tree, so it
        // is exempt.
        if (e.format != Format::Design && (e.name.contains("..") || e.name.startsWith('/')))
            return fail("file outside the runtime tree");
        for (; i < words.size(); ++i) {
            QString why;
            auto layer = layerOf(words[i], why);
            if (!layer) return fail(why);
            e.layers.push_back(*layer);
        }
        // Names that differ only in case clash, as they would be one file on some systems. A
        // design picture and a file may share a name, since they go to different places.
        for (const Entry& other : entries)
            if (other.name.compare(e.name, Qt::CaseInsensitive) == 0 &&
                (other.format == Format::Design) == (e.format == Format::Design))
                return fail("'" + e.name + "' is already made on line " + QString::number(other.line));
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace assetc
