// SPDX-License-Identifier: GPL-3.0-or-later
// The activity animation strip and the program's other pictures.
#pragma once

#include "settings/ProgramKind.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

// The activity animation: four cells of sound waves running into an ear, side by side in one
// strip that the whole program shares. Frame k is the cell with its top-left at (24·k, 0).
constexpr int AniCellSize = 24;
constexpr int AniCellCount = 4;

// Loads the strip from the program's pictures; only the first of several calls acts.
void ChatAniStart();
// Releases the strip; only the call that balances the first start acts.
void ChatAniEnd();
// True between the first start and the last end.
bool AniStripLoaded();
// The loaded strip, 96 × 24; only to be used while it is loaded.
const QImage &AniStrip();

// A 24 × 24 copy of the strip's area with top-left (x, y), pixel for pixel. Pixels of the area
// that lie outside the strip are never read: they come out silver, the strip's background.
QImage copyStripArea(int x, int y);

// The button glyphs and the About box's ear: transparent where their bottom-left pixel's
// colour (silver) is.
QPixmap listenGlyph();
QPixmap aboutPicture();
// Four 24 × 24 cells: up, disabled, pressed, down.
QPixmap connectGlyph();
// The application icon of a ProgramKind: the teal disc for the client only, the torch for the
// programs that can serve.
QIcon programIcon(ProgramKind kind);
