// SPDX-License-Identifier: GPL-3.0-or-later
// The lessons kept in the transcripts' folder, found by their file names.
#pragma once

#include <QList>
#include <QString>

// A transcript file of the folder: its name says when its lesson began and which copy of that
// second it is.
struct KeptLesson
{
    QString fileName;
    // The start as the name gives it: yyyy-MM-dd_HH-mm-ss, local time.
    QString began;
    int copy = 1;
    qint64 size = 0;
};

// The transcripts in the folder, newest first in the order their names give; files of other
// names, folders and symbolic links are no lessons. Empty for a missing folder.
QList<KeptLesson> keptLessons(const QString &folder);
// "2026-12-16 09:45:03", and a later copy of the same second with " (2)", " (3)", ...
QString lessonBeganText(const KeptLesson &lesson);
