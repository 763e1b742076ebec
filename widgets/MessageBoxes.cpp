// SPDX-License-Identifier: GPL-3.0-or-later
// The error box and the program's message boxes.
#include "widgets/MessageBoxes.h"
#include "console/ConsoleLog.h"
#include "core/HandlerGuard.h"
#include "files/AppTitle.h"
#include "widgets/DialogWindow.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <cstdio>
#include <optional>

namespace {
// The window manager's icon and buttons, each about as wide as the title bar is high, and the
// title's margins, in heights of the title font.
constexpr int TitleBarRoom = 8;

std::optional<bool> &answerOverride()
{
    static std::optional<bool> value;
    return value;
}

std::function<void(BoxKind, const QString &)> &observer()
{
    static std::function<void(BoxKind, const QString &)> value;
    return value;
}

// Returns true when the box has been dealt with without showing it.
bool answeredAtOnce(BoxKind kind, const QString &text)
{
    if (observer())
        observer()(kind, text);
    if (!boxesAnswerThemselves())
        return false;
    if (consoleLogEnabled()) {
        consoleLog(text);
        return true;
    }
    const QByteArray line = (applicationTitle() + QStringLiteral(": ") + text).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    return true;
}

// A box as narrow as a short text leaves its caption no room between the window manager's
// icon and buttons. The box is at least as wide as the caption in a bold title font, with
// room for the icon and three buttons as wide as the title bar is high, and margins.
void keepCaptionReadable(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    const QFontMetrics metrics(title);
    const int width =
        metrics.horizontalAdvance(box.windowTitle()) + TitleBarRoom * metrics.height();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, qMax(1, grid->columnCount()));
}

// The program's box: one plain OK button, the application title, a fixed dialog's title bar.
void prepareBox(QMessageBox &box)
{
    // Texts such as a file path are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(applicationTitle());
    setFixedDialogHints(&box);
    keepFromMinimising(&box);
    // A plain button: the style gives its standard OK button an icon.
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    keepCaptionReadable(box);
}

// Shows the box modally, unless it is answered at once; place positions it before it shows.
void runBox(BoxKind kind, const QString &text, QWidget *parent,
            const std::function<void(QMessageBox &)> &place = {})
{
    if (answeredAtOnce(kind, text))
        return;
    const auto icon = kind == BoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon;
    QMessageBox box(icon, QString(), text, QMessageBox::NoButton, parent);
    prepareBox(box);
    if (place)
        place(box);
    box.exec();
}

} // namespace

bool boxesAnswerThemselves()
{
    if (answerOverride())
        return *answerOverride();
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

void setBoxesAnswerThemselves(bool on)
{
    answerOverride() = on;
}

void resetBoxesAnswerThemselves()
{
    answerOverride().reset();
}

void setBoxObserver(std::function<void(BoxKind, const QString &)> newObserver)
{
    observer() = std::move(newObserver);
}

void showErrorBox(const QString &message)
{
    runBox(BoxKind::Error, errorBoxText(message), QApplication::activeWindow());
}

void showMessageBoxAt(const QString &text, QPoint topLeft)
{
    runBox(BoxKind::Message, text, QApplication::activeWindow(), [topLeft](QMessageBox &box) {
        box.adjustSize();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QPoint place = topLeft;
        if (place.x() < 0)
            place.setX(screen.center().x() - box.width() / 2);
        if (place.y() < 0)
            place.setY(screen.center().y() - box.height() / 2);
        box.move(place);
    });
}

void showMessageBoxCentred(const QString &text, QWidget *window)
{
    runBox(BoxKind::Message, text, window);
}

// Every program with windows shows an error that leaves a handler in the error box.
const bool errorBoxIsHandlerErrorSink = (setHandlerErrorSink(&showErrorBox), true);
