// SPDX-License-Identifier: GPL-3.0-or-later
// The outer size of a top-level window, its frame included, kept once the frame is known.
#include "widgets/WindowFrame.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <cmath>

WindowFrame::WindowFrame(QWidget *window) : QObject(window), FWindow(window)
{
    FWindow->installEventFilter(this);
    watchPlatformWindow();
    FFrame = platformFrame().value_or(QMargins());
}

std::optional<QMargins> WindowFrame::platformFrame() const
{
    const QWindow *handle = FWindow->windowHandle();
    if (!handle)
        return std::nullopt;
    // Before the window manager has framed the window, X11 may report a frame measured
    // against a window that is not one: no part of a frame is ever negative.
    const QMargins frame = handle->frameMargins();
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return std::nullopt;
    return frame;
}

QSize WindowFrame::extent() const
{
    return QSize(FFrame.left() + FFrame.right(), FFrame.top() + FFrame.bottom());
}

QSize WindowFrame::outerSize() const
{
    if (keepsOuterSize())
        return FOuter;
    return FWindow->size() + extent();
}

bool WindowFrame::keepsOuterSize() const
{
    if (!FOuter.isValid() || !FInsideForOuter.isValid())
        return false;
    // At a fractional scale factor the window comes back from the platform and the window
    // manager up to a pixel off the inside size it was given, each way; it still has the
    // outer size kept.
    const qreal ratio = FWindow->devicePixelRatioF();
    const int slack = ratio == std::floor(ratio) ? 0 : 1;
    const QSize miss = FWindow->size() - FInsideForOuter;
    return qAbs(miss.width()) <= slack && qAbs(miss.height()) <= slack;
}

QPoint WindowFrame::placeOnScreen(QPoint topLeft) const
{
    const QScreen *screen = FWindow->screen();
    if (!screen || !FOuter.isValid())
        return topLeft;
    const QRect room = screen->availableGeometry();
    const int left = qMax(room.left(), qMin(topLeft.x(), room.right() + 1 - FOuter.width()));
    const int top = qMax(room.top(), qMin(topLeft.y(), room.bottom() + 1 - FOuter.height()));
    return QPoint(left, top);
}

void WindowFrame::setOuterSize(QSize size)
{
    // A stored size may be anything: a window larger than the screen only costs memory.
    if (const QScreen *screen = FWindow->screen())
        size = size.boundedTo(screen->availableGeometry().size());
    FOuter = size.expandedTo(FSmallest);
    checkFrame();
    applySmallestSize();
    FInsideForOuter = FOuter - extent();
    FWindow->resize(FInsideForOuter);
    const QPoint wanted = FPosition ? *FPosition : FWindow->frameGeometry().topLeft();
    const QPoint placed = placeOnScreen(wanted);
    if (placed != FWindow->frameGeometry().topLeft()) {
        FWindow->move(placed);
        if (FPosition)
            FPlacedInside = FWindow->geometry().topLeft();
    }
}

void WindowFrame::setSmallestOuterSize(QSize size)
{
    FSmallest = size;
    applySmallestSize();
}

void WindowFrame::setOuterPosition(QPoint position)
{
    FPosition = position;
    FWindow->move(placeOnScreen(position));
    FPlacedInside = FWindow->geometry().topLeft();
}

void WindowFrame::applySmallestSize()
{
    if (FSmallest.isValid())
        FWindow->setMinimumSize((FSmallest - extent()).expandedTo(QSize(0, 0)));
}

bool WindowFrame::inNormalState() const
{
    return !(FWindow->windowState() &
             (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void WindowFrame::watchPlatformWindow()
{
    QWindow *handle = FWindow->windowHandle();
    if (!handle || handle == FWatched)
        return;
    handle->installEventFilter(this);
    FWatched = handle;
}

void WindowFrame::checkFrame()
{
    const std::optional<QMargins> now = platformFrame();
    if (!now || *now == FFrame)
        return;
    FFrame = *now;
    applySmallestSize();
    if (inNormalState() && (FOuter.isValid() || FPosition)) {
        // The inside's place and size, worked out from the frame now known: the window's own
        // idea of its frame may still be the old one.
        QRect inside = FWindow->geometry();
        if (FOuter.isValid()) {
            FInsideForOuter = FOuter - extent();
            inside.setSize(FInsideForOuter);
        }
        // The window manager may tell of the frame in steps; the outer position holds for each
        // of them until somebody else moves the window.
        if (FPosition && inside.topLeft() != FPlacedInside)
            FPosition.reset();
        if (FPosition) {
            inside.moveTopLeft(placeOnScreen(*FPosition) + QPoint(FFrame.left(), FFrame.top()));
            FPlacedInside = inside.topLeft();
        }
        FWindow->setGeometry(inside);
    }
    emit frameChanged();
}

bool WindowFrame::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == FWindow) {
        if (type == QEvent::Show || type == QEvent::WinIdChange) {
            watchPlatformWindow();
            checkFrame();
        } else if (type == QEvent::Resize) {
            checkFrame();
            // A size the window gets with its frame known, from the user or the program, is
            // the one to keep.
            if (FOuter.isValid() && inNormalState() && !keepsOuterSize()) {
                FOuter = outerSize();
                FInsideForOuter = FWindow->size();
            }
        }
    } else if (watched == FWatched && FWatched) {
        // The window manager frames a window after it is shown, and tells of it with a
        // move, a resize or an exposure of the platform window.
        if (type == QEvent::Expose || type == QEvent::Move || type == QEvent::Resize)
            checkFrame();
    }
    return false;
}
