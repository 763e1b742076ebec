// SPDX-License-Identifier: GPL-3.0-or-later
// The application title, derived from the running program file.
#pragma once

#include <QString>

// The file name without its folder, cut at its first full stop, every character after the
// first in lower case: TALK2.NEW.EXE gives Talk2.
QString applicationTitleFromPath(const QString &path);
// The title of the running program: caption of the main window and of every message box.
QString applicationTitle();
