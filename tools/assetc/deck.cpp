// SPDX-License-Identifier: GPL-3.0-or-later
// The top student's deck: 52 cards with Russian ranks (2..10, В, Д, К, Т) in four suits, and a
// joker. Card n: suit n / 13 (spades, clubs, hearts, diamonds), rank n % 13; 52 is the joker.
#include <QPainter>
#include <QPainterPath>

#include "render.h"

namespace assetc {

namespace {

const QColor kInk(28, 24, 22);
const QColor kRed(190, 30, 40);
const QColor kPaper(250, 246, 234);
const QColor kGold(214, 170, 60);

// The order matters: drawCard paints suits 2 and 3 red, so hearts and diamonds must stay last.
const QString kSuits[4] = {QString(QChar(0x2660)), QString(QChar(0x2663)), QString(QChar(0x2665)),
                           QString(QChar(0x2666))};
// Indexes 0 to 8 are the number cards, with index + 2 pips; 9, 10 and 11 are the court cards and
// 12 is the ace. The letters are UTF-8 and must be decoded as such.
const char* const kRanks[13] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "В", "Д", "К", "Т"};

// A glyph filled and centred on c, its height about px.
void glyph(QPainter& p, const QString& text, QPointF c, double px, const QColor& color, bool upsideDown = false,
           bool bold = true) {
    // The text becomes an outline so that it can be centred by its real bounds and not by the
    // font's line metrics, which would leave suit signs off centre.
    QFont font("DejaVu Sans");
    font.setPixelSize(int(px));
    font.setBold(bold);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF b = path.boundingRect();
    p.save();
    // The painter applies these to the outline in reverse: its centre goes to the origin, it is
    // turned there, then moved to c. An upside-down glyph therefore stays on the same spot.
    p.translate(c);
    if (upsideDown) p.rotate(180);
    p.translate(-b.center());
    p.fillPath(path, color);
    p.restore();
}

// Pips stand in three columns, L, C and R, at heights given as a fraction of the area: 0 is the
// top edge, 1 the bottom. The points are pip centres, so half a glyph reaches past the area.
void pips(QPainter& p, int count, const QString& suit, const QColor& color, const QRectF& area) {
    const double L = area.left(), C = area.center().x(), R = area.right();
    const double T = area.top(), H = area.height();
    auto y = [&](double f) { return T + f * H; };
    std::vector<QPointF> at;
    auto add = [&](double x, double f) { at.emplace_back(x, y(f)); };
    // Only counts from 2 to 10 have a layout; any other leaves the list empty and draws nothing.
    switch (count) {
    case 2:
        add(C, 0), add(C, 1);
        break;
    case 3:
        add(C, 0), add(C, 0.5), add(C, 1);
        break;
    case 4:
        add(L, 0), add(R, 0), add(L, 1), add(R, 1);
        break;
    case 5:
        add(L, 0), add(R, 0), add(C, 0.5), add(L, 1), add(R, 1);
        break;
    case 6:
        add(L, 0), add(R, 0), add(L, 0.5), add(R, 0.5), add(L, 1), add(R, 1);
        break;
    case 7:
        add(L, 0), add(R, 0), add(C, 0.25), add(L, 0.5), add(R, 0.5), add(L, 1), add(R, 1);
        break;
    case 8:
        add(L, 0), add(R, 0), add(C, 0.25), add(L, 0.5), add(R, 0.5), add(C, 0.75), add(L, 1), add(R, 1);
        break;
    case 9:
        // Four rows of two make eight, and the centre pip is the ninth.
        for (double f : {0.0, 1.0 / 3, 2.0 / 3, 1.0}) add(L, f), add(R, f);
        add(C, 0.5);
        break;
    case 10:
        for (double f : {0.0, 1.0 / 3, 2.0 / 3, 1.0}) add(L, f), add(R, f);
        // The two extra pips sit midway between the outer rows: 1/6 is halfway from 0 to 1/3, and
        // 5/6 halfway from 2/3 to 1.
        add(C, 1.0 / 6), add(C, 5.0 / 6);
        break;
    }
    const double size = count >= 9 ? 15 : 17;
    // Pips in the lower half are turned over. The half-pixel margin keeps a middle pip upright
    // despite rounding.
    for (const QPointF& c : at) glyph(p, suit, c, size, color, c.y() > area.center().y() + 0.5);
}

// A court card's figure: the half-length portrait, mirrored at the waist as on a real deck.
void court(QPainter& p, int rank, const QString& suit, const QColor& color, const QRectF& frame) {
    p.save();
    p.setPen(QPen(kInk, 1.2));
    const QColor robe = rank == 11 ? QColor(60, 90, 160) : rank == 10 ? QColor(150, 60, 120) : QColor(60, 130, 80);
    p.setBrush(QColor(236, 226, 200));
    p.drawRoundedRect(frame, 3, 3);
    // The clip lies one unit inside the frame, so the figure cannot paint over the border.
    p.setClipRect(frame.adjusted(1, 1, -1, -1));
    const double cx = frame.center().x();
    // The same drawing runs twice, the second time turned by 180 degrees about the frame's centre.
    // Everything inside is measured from the top edge and cx, and must end at the waist for the
    // halves to meet.
    for (int half = 0; half < 2; ++half) {
        p.save();
        if (half == 1) {
            p.translate(frame.center());
            p.rotate(180);
            p.translate(-frame.center());
        }
        const double top = frame.top();
        // robe
        QPainterPath body;
        body.moveTo(cx - 24, frame.center().y());
        body.cubicTo(cx - 22, top + 34, cx - 12, top + 30, cx, top + 30);
        body.cubicTo(cx + 12, top + 30, cx + 22, top + 34, cx + 24, frame.center().y());
        body.closeSubpath();
        p.setBrush(robe);
        p.drawPath(body);
        p.setBrush(kGold);
        // The height is what remains from top + 31 down to the waist, so the gold strip stops
        // where its mirrored twin begins.
        p.drawRect(QRectF(cx - 3, top + 31, 6, frame.height() / 2 - 31));
        // head
        p.setBrush(QColor(246, 205, 170));
        p.drawEllipse(QPointF(cx, top + 21), 8, 9);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(cx - 3, top + 20), 1.1, 1.3);
        p.drawEllipse(QPointF(cx + 3, top + 20), 1.1, 1.3);
        p.setPen(QPen(kInk, 1));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock; 140
        // degrees from 200 runs along the bottom and makes a smile.
        p.drawArc(QRectF(cx - 3, top + 22, 6, 4), 200 * 16, 140 * 16);
        p.setPen(QPen(kInk, 1.2));
        if (rank == 11) {  // король: crown and beard
            QPolygonF crown;
            crown << QPointF(cx - 8, top + 14) << QPointF(cx - 8, top + 6) << QPointF(cx - 4, top + 10)
                  << QPointF(cx, top + 4) << QPointF(cx + 4, top + 10) << QPointF(cx + 8, top + 6)
                  << QPointF(cx + 8, top + 14);
            p.setBrush(kGold);
            p.drawPolygon(crown);
            p.setBrush(QColor(120, 80, 50));
            QPainterPath beard;
            beard.moveTo(cx - 7, top + 24);
            beard.quadTo(cx, top + 36, cx + 7, top + 24);
            // The way back bends less deeply than the way out, 29 against 36, which leaves a
            // crescent below the mouth.
            beard.quadTo(cx, top + 29, cx - 7, top + 24);
            p.drawPath(beard);
        } else if (rank == 10) {  // дама: hair and a small tiara
            p.setBrush(QColor(200, 120, 40));
            QPainterPath hair;
            hair.moveTo(cx - 9, top + 28);
            hair.cubicTo(cx - 12, top + 8, cx + 12, top + 8, cx + 9, top + 28);
            hair.cubicTo(cx + 6, top + 18, cx - 6, top + 18, cx - 9, top + 28);
            p.drawPath(hair);
            p.setBrush(kGold);
            p.drawEllipse(QPointF(cx, top + 11), 2.5, 2.5);
        } else {  // валет: a cap with a feather
            p.setBrush(robe.darker(130));
            // Half a circle from 0 to 180 degrees closes with a straight edge at top + 14, the
            // brim of the cap.
            p.drawChord(QRectF(cx - 10, top + 7, 20, 14), 0, 180 * 16);
            p.setBrush(QColor(240, 240, 240));
            QPainterPath feather;
            feather.moveTo(cx + 6, top + 12);
            feather.quadTo(cx + 16, top + 2, cx + 12, top + 14);
            p.drawPath(feather);
        }
        // Drawn within the pass, so the suit signs are repeated upside down in the other half too.
        glyph(p, suit, QPointF(frame.left() + 9, top + 10), 15, color);
        glyph(p, suit, QPointF(frame.right() - 9, top + 44), 13, color);
        p.restore();
    }
    // The waist line comes after both halves to cover the seam.
    p.setClipping(false);
    p.setPen(QPen(kInk, 0.8));
    p.drawLine(QPointF(frame.left() + 3, frame.center().y()), QPointF(frame.right() - 3, frame.center().y()));
    p.restore();
}

void joker(QPainter& p, const QRectF& card) {
    const QPointF c = card.center();
    p.save();
    p.setPen(QPen(kInk, 1.4));
    // cap with three bells
    const QColor caps[3] = {kRed, QColor(60, 110, 190), QColor(60, 150, 80)};
    for (int i = 0; i < 3; ++i) {
        QPainterPath lobe;
        // dx is -13, 0 and 13, which puts the tips of the lobes at about -21, 0 and 21 from the
        // centre.
        const double dx = (i - 1) * 13;
        lobe.moveTo(c.x() - 10, c.y() - 12);
        lobe.quadTo(c.x() + dx * 1.2, c.y() - 44, c.x() + dx * 1.6, c.y() - 34);
        lobe.quadTo(c.x() + dx * 0.6, c.y() - 26, c.x() + 10, c.y() - 12);
        p.setBrush(caps[i]);
        p.drawPath(lobe);
        p.setBrush(kGold);
        p.drawEllipse(QPointF(c.x() + dx * 1.6, c.y() - 35), 3, 3);
    }
    p.setBrush(QColor(246, 210, 180));
    // The face is painted over the feet of the three lobes, which all start and end behind it.
    p.drawEllipse(c + QPointF(0, 0), 13, 14);
    p.setBrush(kInk);
    p.drawEllipse(c + QPointF(-5, -3), 1.5, 2);
    p.drawEllipse(c + QPointF(5, -3), 1.5, 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kRed, 1.8));
    p.drawArc(QRectF(c.x() - 7, c.y() - 2, 14, 10), 200 * 16, 140 * 16);
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(250, 250, 250));
    QPolygonF collar;
    // Nine points, 5 apart, run from -20 to 20; odd ones drop to 22 and even ones stay at 13,
    // giving a zigzag.
    for (int i = 0; i <= 8; ++i) {
        const double x = c.x() - 20 + i * 5;
        collar << QPointF(x, c.y() + (i % 2 ? 22 : 13));
    }
    collar << QPointF(c.x() + 20, c.y() + 13);
    p.drawPolyline(collar);
    p.restore();
    QFont f("DejaVu Sans");
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kRed);
    p.drawText(QRectF(card.left(), card.bottom() - 26, card.width(), 14), Qt::AlignCenter, "ДЖОКЕР");
    glyph(p, "J", card.topLeft() + QPointF(10, 12), 12, kRed);
    glyph(p, QString(QChar(0x2605)), card.topLeft() + QPointF(10, 25), 10, kInk);
    // The bottom corner repeats the top one with mirrored offsets, so the card reads the same
    // either way up.
    glyph(p, "J", card.bottomRight() - QPointF(10, 12), 12, kRed, true);
    glyph(p, QString(QChar(0x2605)), card.bottomRight() - QPointF(10, 25), 10, kInk, true);
}

}  // namespace

// Paints over the whole of an image whose size the caller has chosen; n must be from 0 to 52.
void drawCard(QImage& image, int n) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The one-pixel inset leaves room for the outline, which spreads to both sides of the edge.
    const QRectF card = QRectF(image.rect()).adjusted(1, 1, -1, -1);
    p.fillRect(image.rect(), QColor(36, 84, 52));  // the green cloth behind the rounded corners
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawRoundedRect(card, 7, 7);
    // The joker has to leave first: 52 / 13 is 4, past the end of kSuits.
    if (n == 52) {
        joker(p, card);
        return;
    }
    // For example, n = 36 gives suit 2 and rank 10, the queen of hearts.
    const int suit = n / 13, rank = n % 13;
    const QColor color = suit >= 2 ? kRed : kInk;
    const QString s = kSuits[suit];
    const QString r = QString::fromUtf8(kRanks[rank]);
    // Rank 8 is "10", the only label with two characters, so it is set smaller to fit the corner.
    const double rankPx = rank == 8 ? 12 : 14;
    glyph(p, r, card.topLeft() + QPointF(10, 11), rankPx, color);
    glyph(p, s, card.topLeft() + QPointF(10, 25), 11, color);
    glyph(p, r, card.bottomRight() - QPointF(10, 11), rankPx, color, true);
    glyph(p, s, card.bottomRight() - QPointF(10, 25), 11, color, true);
    const QRectF inner(card.left() + 20, card.top() + 8, card.width() - 40, card.height() - 16);
    if (rank <= 8) {
        // Rank 0 is the two, hence + 2. The area shrinks again because pips are centred on its
        // edges.
        pips(p, rank + 2, s, color, inner.adjusted(7, 8, -7, -8));
    } else if (rank == 12) {
        glyph(p, s, card.center(), 46, color);
    } else {
        // Ranks 9, 10 and 11 remain here.
        court(p, rank, s, color, inner);
    }
}

}  // namespace assetc
