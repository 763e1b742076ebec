// SPDX-License-Identifier: GPL-3.0-or-later
// The lessons kept in the transcripts' folder, found by their file names.
#include "files/KeptLessons.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <tuple>

namespace {
const QRegularExpression &transcriptName()
{
    static const QRegularExpression name(
        QStringLiteral(R"(^(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d)(?:_([1-9]\d{0,8}))?\.txt$)"));
    return name;
}
} // namespace

QList<KeptLesson> keptLessons(const QString &folder)
{
    QList<KeptLesson> lessons;
    if (folder.isEmpty())
        return lessons;
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo &file : files) {
        const QRegularExpressionMatch match = transcriptName().match(file.fileName());
        if (match.hasMatch())
            lessons.append({file.fileName(), match.captured(1),
                            match.captured(2).isEmpty() ? 1 : match.captured(2).toInt(),
                            file.size()});
    }
    // The stamp's fields run from the year down to the second, so its text sorts by time.
    std::sort(lessons.begin(), lessons.end(), [](const KeptLesson &a, const KeptLesson &b) {
        return std::tie(a.began, a.copy) > std::tie(b.began, b.copy);
    });
    return lessons;
}

QString lessonBeganText(const KeptLesson &lesson)
{
    QString text = lesson.began.left(10) + QLatin1Char(' ') +
                   lesson.began.mid(11).replace(QLatin1Char('-'), QLatin1Char(':'));
    if (lesson.copy > 1)
        text += QStringLiteral(" (%1)").arg(lesson.copy);
    return text;
}
