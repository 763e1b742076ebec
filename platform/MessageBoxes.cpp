// The error box and the program's message boxes.
#include "platform/MessageBoxes.h"
#include "platform/AppTitle.h"
#include "platform/ConsoleLog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>
#include <optional>

namespace {
// Unset means the platform name decides whether boxes answer themselves.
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
    // The observer sees every box, including those that go on to be shown.
    if (observer())
        observer()(kind, text);
    if (!boxesAnswerThemselves())
        return false;
    // With the console log on, the text becomes a log line; otherwise it goes to standard error
    // prefixed with the application title.
    if (consoleLogEnabled()) {
        consoleLog(text);
        return true;
    }
    const QByteArray line = (applicationTitle() + QStringLiteral(": ") + text).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    return true;
}

void runBox(QMessageBox &box)
{
    // Texts such as a file path are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(applicationTitle());
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

// A full stop is added when the last character sorts after ".".
QString errorBoxText(const QString &message)
{
    // Letters and digits sort after "."; "Cannot open x" becomes "Cannot open x.", while
    // "Stopped!" stays as it is because "!" sorts before ".".
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

} // namespace

bool boxesAnswerThemselves()
{
    if (answerOverride())
        return *answerOverride();
    // Without an override, only the offscreen platform, where nobody can click, answers boxes
    // itself.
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
    const QString text = errorBoxText(message);
    if (answeredAtOnce(BoxKind::Error, text))
        return;
    QMessageBox box(QMessageBox::Critical, QString(), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    runBox(box);
}

void showMessageBoxAt(const QString &text, QPoint topLeft)
{
    if (answeredAtOnce(BoxKind::Message, text))
        return;
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Sized first so that width and height are real when centring below.
    box.adjustSize();
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    QPoint place = topLeft;
    // A negative coordinate centres the box on the primary screen along that axis: on a screen
    // 1920 pixels wide, center().x() is 959, so a 300-pixel box goes to x 809.
    if (place.x() < 0)
        place.setX(screen.center().x() - box.width() / 2);
    if (place.y() < 0)
        place.setY(screen.center().y() - box.height() / 2);
    box.move(place);
    runBox(box);
}

void showMessageBoxCentred(const QString &text, QWidget *window)
{
    if (answeredAtOnce(BoxKind::Message, text))
        return;
    // The given window, not the active one, is the box's parent.
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::NoButton, window);
    runBox(box);
}
