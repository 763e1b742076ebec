// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: where the main window's controls stand against its menu bar and client area.
#include "tests/support/chatwindow/LayoutChecks.h"
#include "chatwindow/ParlaneU.h"
#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "widgets/Panel.h"
#include "widgets/PanelStatusBar.h"
#include "widgets/SpeedButton.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>

namespace {
QRect onScreen(const QWidget *widget)
{
    // Global position with the widget's own size, so widgets under different parents are compared
    // in one coordinate system.
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// What of the widget its parents leave to be seen.
QRect seenPart(const QWidget *widget, const QWidget *window)
{
    // Intersects the widget with every ancestor up to, but not including, the window; an ancestor
    // that clips it away leaves an empty rectangle. The window itself is never intersected, so a
    // control lying beyond the window's edge still counts as seen and gets reported.
    QRect seen = onScreen(widget);
    for (const QWidget *parent = widget->parentWidget(); parent && parent != window;
         parent = parent->parentWidget())
        seen &= onScreen(parent);
    return seen;
}

QString describe(const QRect &rect)
{
    // QRect(10, 20, 30, 40) reads "10,20 30x40".
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}
} // namespace

QStringList misplacedControls(const TFoChat &w)
{
    const QRect window = onScreen(&w);
    const QRect menu = onScreen(w.menuBar());
    QRect client = window;
    // QRect::bottom() is inclusive, hence the +1: the client area starts on the first row below
    // the menu bar and keeps the window's left, right and bottom.
    client.setTop(menu.bottom() + 1);
    // Each pointer is dereferenced below without a null check, so every control named here must
    // exist.
    const QList<QPair<const char *, QWidget *>> controls = {
        {"ClientArea", inside(w).ClientArea()},
        {"StatusBar", inside(w).StatusBar()},
        {"PaOben", inside(w).PaOben()},
        {"PaObenLi", inside(w).PaObenLi()},
        {"PaObenMi", inside(w).PaObenMi()},
        {"CoBxIPs", inside(w).CoBxIPs()},
        {"LaIP", inside(w).LaIP()},
        {"PaObenRe", inside(w).PaObenRe()},
        {"LaTitl", inside(w).LaTitl()},
        {"SpBuListen", inside(w).SpBuListen()},
        {"SpBuConnect", inside(w).SpBuConnect()},
        {"PaMitt", inside(w).PaMitt()},
        {"PaMittLi", inside(w).PaMittLi()},
        {"PaClieOu", inside(w).PaClieOu()},
        {"PaClieIn", inside(w).PaClieIn()},
        {"LaClie", inside(w).LaClie()},
        {"LaServer", inside(w).LaServer()},
        {"LiBxClie", inside(w).LiBxClie()},
        {"PaMittRe", inside(w).PaMittRe()},
        {"PaWritOu", inside(w).PaWritOu()},
        {"LaWritIn", inside(w).LaWritIn()},
        {"PaWritIn", inside(w).PaWritIn()},
        {"LaWrit", inside(w).LaWrit()},
        {"MoWrit", inside(w).MoWrit()},
        {"PaUntn", inside(w).PaUntn()},
        {"PaReadOu", inside(w).PaReadOu()},
        {"LaReadIn", inside(w).LaReadIn()},
        {"PaReadIn", inside(w).PaReadIn()},
        {"LaRead", inside(w).LaRead()},
        {"MoRead", inside(w).MoRead()}};
    QStringList misplaced;
    // A missing or hidden menu bar is reported, and the controls are still checked against the
    // client area derived from it.
    if (!menu.isValid() || !w.menuBar()->isVisible())
        misplaced.append(QStringLiteral("menu bar not shown"));
    for (const auto &[name, control] : controls) {
        // Skips controls hidden relative to the window, by themselves or by an ancestor, and those
        // their panels clip to nothing.
        if (!control->isVisibleTo(&w) || seenPart(control, &w).isEmpty())
            continue;
        // Containment of a rectangle is all or nothing: a control reaching one pixel past the
        // client area is reported with its own place and the client area's.
        if (!client.contains(onScreen(control)))
            misplaced.append(
                QStringLiteral("%1 at %2, client area %3")
                    .arg(QLatin1String(name), describe(onScreen(control)), describe(client)));
    }
    return misplaced;
}
