// SPDX-License-Identifier: GPL-3.0-or-later
// The chat page that the web port serves to browsers.
#pragma once

#include <QByteArray>

// The page: one HTML file with its script and style inline, from the program's resources.
QByteArray webPage();
