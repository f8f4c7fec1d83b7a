// SPDX-License-Identifier: GPL-3.0-or-later
#include "render.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace assetc {

void drawPlaceholder(QImage& image, const QString& name) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect r = image.rect();
    p.fillRect(r, QColor(200, 200, 200));
    p.setPen(QPen(QColor(170, 170, 170), 2));
    for (int d = -r.height(); d < r.width(); d += 12) p.drawLine(d, r.height(), d + r.height(), 0);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // The name, as large as fits.
    const QString label = name.section('/', -1);
    QFont font("DejaVu Sans");
    int px = std::max(6, std::min(r.height() / 3, 28));
    for (; px > 6; --px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).horizontalAdvance(label) <= r.width() - 4) break;
    }
    font.setPixelSize(px);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter | Qt::TextWrapAnywhere, label);
    p.fillRect(QRect(0, 0, 4, 4), QColor(255, 0, 255));
    p.fillRect(QRect(4, 0, 4, 4), QColor(0, 255, 0));
}

QByteArray swapWords(const QByteArray& svg, const std::vector<Words>& words, std::set<int>& used) {
    QByteArray out = svg;
    auto escaped = [](const QString& s) { return s.toHtmlEscaped().toUtf8(); };
    for (const Words& w : words) {
        const QByteArray from = ">" + escaped(w.from) + "</";
        if (!out.contains(from)) continue;
        out.replace(from, ">" + escaped(w.to) + "</");
        used.insert(w.line);
    }
    return out;
}

std::vector<Words> wordsNotFound(const std::vector<Entry>& entries, const std::set<int>& found) {
    std::vector<Words> out;
    std::set<int> reported;
    for (const Entry& e : entries)
        for (const Words& w : e.words)
            if (!found.count(w.line) && reported.insert(w.line).second) out.push_back(w);
    return out;
}

QImage renderEntry(const Entry& entry, const QString& assetsDir, QString& error, std::set<int>* wordsUsed) {
    std::set<int> used;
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
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                error = QString("line %1: the drawing %2 does not read").arg(entry.line).arg(layer.file);
                return {};
            }
            QSvgRenderer svg(swapWords(file.readAll(), entry.words, used));
            if (!svg.isValid()) {
                error = QString("line %1: the drawing %2 does not read").arg(entry.line).arg(layer.file);
                return {};
            }
            const QPointF at = layer.at.value_or(QPointF(0, 0));
            const QSizeF own = svg.viewBoxF().isValid() ? svg.viewBoxF().size() : QSizeF(svg.defaultSize());
            QSizeF size = layer.size.value_or(layer.at ? own : QSizeF(entry.size));
            if (!layer.element.isEmpty()) {
                if (!svg.elementExists(layer.element)) {
                    error = QString("line %1: %2 has no element %3").arg(entry.line).arg(layer.file, layer.element);
                    return {};
                }
                const QRectF b = svg.transformForElement(layer.element).mapRect(svg.boundsOnElement(layer.element));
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
    if (!entry.words.empty() && used.empty()) {
        error = QString("line %1: none of the texts of its language is in its drawings: the picture is the same "
                        "as the game folder's").arg(entry.line);
        return {};
    }
    if (wordsUsed) wordsUsed->insert(used.begin(), used.end());
    return image;
}

}  // namespace assetc
