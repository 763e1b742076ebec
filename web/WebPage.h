// SPDX-License-Identifier: GPL-3.0-or-later
// The chat page and the icon that the web port serves to browsers.
#pragma once

#include <QByteArray>

// The page: one HTML file with its script and style inline, from the program's resources.
QByteArray webPage();
// The program's icon as an ICO file of its pictures in a few sizes, PNG inside each entry.
QByteArray webIcon();
