// SPDX-License-Identifier: GPL-3.0-or-later
// The outer size of a top-level window, its frame included, kept once the frame is known.
#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWindow>
#include <optional>

class QWidget;

// Keeps a top-level window at an outer size and position, the window manager's frame
// included. On X11 the frame is known only once the window manager has framed the shown
// window: an outer size and position set before that, and the smallest outer size, are applied
// again as soon as the frame becomes known; the size and the smallest size also whenever the
// frame changes.
class WindowFrame : public QObject
{
    Q_OBJECT
public:
    explicit WindowFrame(QWidget *window);

    // How much wider and higher the frame makes the window than its inside, as last known.
    QSize extent() const;
    QSize outerSize() const;
    // Raised to the smallest outer size; never larger than the screen's available area. Where
    // the window at its place would then reach past that area, it moves in until all of it is
    // seen; the outer position asked for stays the one to come back to.
    void setOuterSize(QSize size);
    // The window cannot be made smaller than this, frame included.
    void setSmallestOuterSize(QSize size);
    // Where the frame's top-left corner goes on the screen.
    void setOuterPosition(QPoint position);

signals:
    // The frame became known or changed, and the window has been given its outer size again.
    void frameChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<QMargins> platformFrame() const;
    void watchPlatformWindow();
    void checkFrame();
    bool inNormalState() const;
    // The window's inside is the one given for the outer size kept, up to rounding.
    bool keepsOuterSize() const;
    void applySmallestSize();
    // Where the frame's top-left corner goes so that the outer size lies wholly on the screen.
    QPoint placeOnScreen(QPoint topLeft) const;

    QWidget *FWindow;
    QPointer<QWindow> FWatched;
    QSize FSmallest;
    // The outer size to keep, and the frame as last known.
    QSize FOuter;
    QMargins FFrame;
    // The outer position to keep while the frame becomes known, and where that put the inside.
    std::optional<QPoint> FPosition;
    QPoint FPlacedInside;
    // The inside size that this object last gave the window for the outer size it keeps: at a
    // fractional scale factor inside and frame, each rounded, can miss the outer size by one.
    QSize FInsideForOuter;
};
