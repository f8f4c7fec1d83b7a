// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing one manifest entry: its layers in order, or the marked placeholder while it has none.
#pragma once

#include <QImage>
#include <QString>

#include "manifest.h"

namespace assetc {

// The placeholder's tag: a 4 x 4 magenta square at the top-left corner with a 4 x 4 green one to
// its right. Finished pictures never start with it, so a check can tell the two apart.
void drawPlaceholder(QImage& image, const QString& name);

// The language the drawings are written in; a drawing's words in another language are its
// alternatives marked with systemLanguage (see drawingIn).
inline const QString kBaseLanguage = QStringLiteral("ru");

// The drawing as it reads in one language, by the conditions of SVG: an element whose
// systemLanguage does not name the language is left out, and a <switch> keeps only the first of
// its children that is not left out (the others go; the switch becomes a plain group). So
//   <switch><text systemLanguage="en">EXAM</text><text>ЭКЗАМЕН</text></switch>
// reads EXAM in English and ЭКЗАМЕН in Russian. QtSvg would choose by the locale of the machine
// that builds the game; this chooses by the language asked for. Sets error on a drawing that is
// not well-formed XML.
QByteArray drawingIn(const QByteArray& svg, const QString& language, QString& error);

// Whether any element of the drawing is marked for the language.
bool speaks(const QByteArray& svg, const QString& language);

// Renders the entry at its size in the language; on a fault (a drawing that cannot be read) sets
// error.
QImage renderEntry(const Entry& entry, const QString& assetsDir, const QString& language, QString& error);
inline QImage renderEntry(const Entry& entry, const QString& assetsDir, QString& error) {
    return renderEntry(entry, assetsDir, kBaseLanguage, error);
}

// Whether one of the entry's drawings has words in the language.
bool entrySpeaks(const Entry& entry, const QString& assetsDir, const QString& language);

// Card face n of the deck, 0..52, drawn into the whole image.
void drawCard(QImage& image, int n);

}  // namespace assetc
