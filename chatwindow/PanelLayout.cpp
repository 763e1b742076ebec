// SPDX-License-Identifier: GPL-3.0-or-later
// TFoChat, panel layout: the bordered areas, laid out on every state change and resize.
#include "chatwindow/ParlaneU.h"
#include "widgets/Panel.h"
#include "widgets/PanelStatusBar.h"
#include "widgets/SpeedButton.h"
#include "widgets/WindowFrame.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QStyle>
#include <QtMath>

namespace {
constexpr QMargins BorderMargins(8, 8, 8, 8);
// Only an edited settings file holds a border beyond the dialog's 0 to 20; past this one the
// window's coordinates would overflow, and every area is empty long before.
constexpr int LargestLaidOutBorder = 100000;
// As long as the widest client-list entry without and with port.
const char *const WidthTemplates[2] = {"255.255.255.255", "255.255.255.255:00000"};

// A rectangle that a border far wider than the window inverts shows as an empty panel at the
// nearest place inside its parent, so no control ever stands outside the client area.
void setBounds(QWidget *panel, const QRect &bounds)
{
    const QSize room = panel->parentWidget()->size();
    const int left = qBound(0, bounds.left(), room.width());
    const int top = qBound(0, bounds.top(), room.height());
    panel->setGeometry(left, top, qBound(0, bounds.width(), room.width() - left),
                       qBound(0, bounds.height(), room.height() - top));
}
} // namespace

QRect InnerRect(const QWidget *panel, const QMargins &insets)
{
    return QRect(
        QPoint(insets.left(), insets.top()),
        QPoint(panel->width() - insets.right() - 1, panel->height() - insets.bottom() - 1));
}

void CenterLabel(const QWidget *panel, QLabel *label)
{
    const int cw = panel->width();
    const int ch = panel->height();
    const int lw = label->width();
    const int lh = label->height();
    label->setGeometry(
        QRect(QPoint((cw - lw) / 2, (ch - lh) / 2), QPoint((cw + lw) / 2 - 1, (ch + lh) / 2 - 1)));
}

void TFoChat::ArrangePanels()
{
    const int b = qBound(0, RoleSettings().BorderWidth[FServerMode], LargestLaidOutBorder);
    const int h = b / 2;
    const int g = b - h;
    const QString widthTemplate =
        QString::fromLatin1(WidthTemplates[RoleSettings().ShowPorts[FServerMode] ? 1 : 0]);
    const int tw = QFontMetrics(ClientArea->font()).horizontalAdvance(widthTemplate);
    const int sb = MoWrit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, MoWrit);
    // The window places its menu bar and client area later, from its queue; the steps below
    // need them in place now. The window's own layout places them, so the client area
    // always starts below the menu bar.
    const QScopedValueRollback arranging(FArranging, true);
    if (QLayout *windowLayout = layout()) {
        windowLayout->invalidate();
        windowLayout->activate();
    }
    ClientArea->realign();
    const int clientHeight = ClientArea->height();

    PaOben->setAlignedWidth(PaObenLi, BorderMargins.left() + h + 2);
    PaMitt->setAlignedWidth(PaMittLi,
                            qMax(tw + BorderMargins.left() + BorderMargins.right() + b + 10 + sb,
                                 clientColumnFitting(widthTemplate, b)));
    ClientArea->setAlignedHeight(PaMitt,
                                 (clientHeight - PaOben->height() - StatusBar->height()) / 2);

    SpBuConnect->move(8, SpBuConnect->y());
    SpBuListen->move(8, SpBuListen->y());
    LaTitl->move(44, LaTitl->y());

    setBounds(PaClieOu, InnerRect(PaMittLi, QMargins(b, b, h, h)));
    setBounds(PaClieIn, InnerRect(PaClieOu, BorderMargins));
    setBounds(PaWritOu, InnerRect(PaMittRe, QMargins(g, b, b, h)));
    setBounds(PaWritIn, InnerRect(PaWritOu, BorderMargins));
    setBounds(PaReadOu, InnerRect(PaUntn, QMargins(b, g, b, b)));
    QRect read = InnerRect(PaReadOu, BorderMargins);
    if (FPageActive)
        read.setLeft(read.left() + PaMittLi->width());
    setBounds(PaReadIn, read);

    CenterLabel(PaWritOu, LaWritIn);
    CenterLabel(PaReadOu, LaReadIn);
}

int TFoChat::clientColumnFitting(const QString &widthTemplate, int border) const
{
    // The list draws its entries at fractional widths: the whole pixels they take.
    const int templateWidth =
        qCeil(QFontMetricsF(LiBxClie->font()).horizontalAdvance(widthTemplate));
    // The column holds the widest possible entry whole beside the list's vertical scroll bar,
    // the list's frame and the room an entry keeps on either side, whatever the border: an
    // address cut short or scrolled sideways hides the digit that tells students apart.
    const QStyle *style = LiBxClie->style();
    const int entryMargin =
        2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, LiBxClie) + 1);
    const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, LiBxClie);
    const int list = templateWidth + entryMargin + 2 * LiBxClie->frameWidth() + scrollBar;
    return list + BorderMargins.left() + BorderMargins.right() + border + border / 2;
}

void TFoChat::FormResize(QObject *)
{
    const QSize outer = FFrame->outerSize();
    FHandledSize = outer;
    if (FReady) {
        RoleSettings().WindowWidth[FServerMode] = outer.width();
        RoleSettings().WindowHeight[FServerMode] = outer.height();
    }
    ArrangePanels();
}
