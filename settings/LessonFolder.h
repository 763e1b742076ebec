// SPDX-License-Identifier: GPL-3.0-or-later
// Where the server keeps its lesson transcripts.
#pragma once

#include <QString>

// The folder of the lesson transcripts by the XDG base directory rules: <data folder>/<package>/
// lessons, the data folder being dataHome, or .local/share in home; a relative path counts as
// unset. Empty when neither holds an absolute path.
QString lessonFolder(const QString &dataHome, const QString &home);
// The folder for this user, from XDG_DATA_HOME and HOME.
QString userLessonFolder();
// Why there is no folder, when lessonFolder() is empty.
QString noLessonFolderReason();
