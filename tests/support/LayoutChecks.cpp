// Test support: where the main window's controls stand against its menu bar and client area.
#include "support/LayoutChecks.h"
#include "chatwindow/ParlaneU.h"
#include "platform/Panel.h"
#include "platform/PanelStatusBar.h"
#include "platform/SpeedButton.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>

namespace {
// Maps the widget's top-left corner to global coordinates and keeps its size, so rectangles of
// widgets under different parents can be compared.
QRect onScreen(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// What of the widget its parents leave to be seen.
QRect seenPart(const QWidget *widget, const QWidget *window)
{
    // Intersects the widget with each ancestor up to the window, leaving out the window itself.
    // The result is empty when some parent clips the widget away entirely.
    QRect seen = onScreen(widget);
    for (const QWidget *parent = widget->parentWidget(); parent && parent != window;
         parent = parent->parentWidget())
        seen &= onScreen(parent);
    return seen;
}

// Formats as "x,y wxh", for example QRect(10, 20, 300, 40) gives "10,20 300x40".
QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}
} // namespace

// Returns one line per problem found. An empty list means the menu bar is shown and every visible
// control lies inside the client area.
QStringList misplacedControls(const TFoChat &w)
{
    const QRect window = onScreen(&w);
    const QRect menu = onScreen(w.menuBar());
    QRect client = window;
    // QRect::bottom is inclusive, so a menu bar at y 0 with height 22 has bottom 21 and the client
    // area starts at 22.
    client.setTop(menu.bottom() + 1);
    const QList<QPair<const char *, QWidget *>> controls = {{"ClientArea", w.ClientArea},
                                                            {"StatusBar", w.StatusBar},
                                                            {"PaOben", w.PaOben},
                                                            {"PaObenLi", w.PaObenLi},
                                                            {"PaObenMi", w.PaObenMi},
                                                            {"CoBxIPs", w.CoBxIPs},
                                                            {"LaIP", w.LaIP},
                                                            {"PaObenRe", w.PaObenRe},
                                                            {"LaTitl", w.LaTitl},
                                                            {"SpBuListen", w.SpBuListen},
                                                            {"SpBuConnect", w.SpBuConnect},
                                                            {"PaMitt", w.PaMitt},
                                                            {"PaMittLi", w.PaMittLi},
                                                            {"PaClieOu", w.PaClieOu},
                                                            {"PaClieIn", w.PaClieIn},
                                                            {"LaClie", w.LaClie},
                                                            {"LaServer", w.LaServer},
                                                            {"LiBxClie", w.LiBxClie},
                                                            {"PaMittRe", w.PaMittRe},
                                                            {"PaWritOu", w.PaWritOu},
                                                            {"LaWritIn", w.LaWritIn},
                                                            {"PaWritIn", w.PaWritIn},
                                                            {"LaWrit", w.LaWrit},
                                                            {"MoWrit", w.MoWrit},
                                                            {"PaUntn", w.PaUntn},
                                                            {"PaReadOu", w.PaReadOu},
                                                            {"LaReadIn", w.LaReadIn},
                                                            {"PaReadIn", w.PaReadIn},
                                                            {"LaRead", w.LaRead},
                                                            {"MoRead", w.MoRead}};
    QStringList misplaced;
    // An invalid rectangle, such as one with zero height, counts as the menu bar not being shown.
    if (!menu.isValid() || !w.menuBar()->isVisible())
        misplaced.append(QStringLiteral("menu bar not shown"));
    for (const auto &[name, control] : controls) {
        // Controls that are hidden, or that their parents clip away completely, are skipped, since
        // nothing of them can be seen.
        if (!control->isVisibleTo(&w) || seenPart(control, &w).isEmpty())
            continue;
        // The control's whole on-screen rectangle must fit inside the client area, not just the
        // part of it that can be seen.
        if (!client.contains(onScreen(control)))
            misplaced.append(
                QStringLiteral("%1 at %2, client area %3")
                    .arg(QLatin1String(name), describe(onScreen(control)), describe(client)));
    }
    return misplaced;
}
