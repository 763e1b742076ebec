// SPDX-License-Identifier: GPL-3.0-or-later
// The bordered layout: every rectangle against the formulas, from the real font and style.

#include "tests/support/chatwindow/ChatWindowAccess.h"
#include "tests/support/chatwindow/ChatWindowFixture.h"
#include "tests/support/chatwindow/LayoutChecks.h"
#include "tests/support/res/StripTest.h"

#include "settings/RoleSettings.h"
#include "widgets/Panel.h"
#include "widgets/PanelStatusBar.h"
#include "widgets/SpeedButton.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

// Checks the chat window's panel geometry against arithmetic built from the client border width b,
// the client-area font and the style's scroll-bar extent. Each test starts a fresh window whose
// settings live in a temporary folder. It writes RoleSettings or switches a mode through the
// access helpers, lets the window lay out again, and reads back widget rectangles, positions or
// widths. The expected values are recomputed in the test from live font metrics rather than fixed
// pixel counts.
class LayoutTest : public StripTest
{
    Q_OBJECT

private slots:
    void rectanglesFollowTheBorder_data();
    void rectanglesFollowTheBorder();
    void showPortsWidensTheColumnBySixCharacters();
    void placeholdersStandInTheMiddle();
    void hugeBorderDoesNotBreakTheWindow();
    void controlsStayBelowTheMenuBar_data();
    void controlsStayBelowTheMenuBar();
};

void LayoutTest::rectanglesFollowTheBorder_data()
{
    QTest::addColumn<int>("b");
    QTest::addColumn<bool>("showPorts");
    QTest::addColumn<bool>("page");
    QTest::addColumn<QSize>("size");
    // Twelve rows: b of 4, 5 and 0, each crossed with port display and page mode. Only b=5, the
    // one odd border, runs at the odd size 601x451; the others run at 640x480.
    for (int b : {4, 5, 0})
        for (bool showPorts : {false, true})
            for (bool page : {false, true})
                QTest::addRow("b=%d ports=%d page=%d", b, int(showPorts), int(page))
                    << b << showPorts << page << (b == 5 ? QSize(601, 451) : QSize(640, 480));
}

void LayoutTest::rectanglesFollowTheBorder()
{
    QFETCH(int, b);
    QFETCH(bool, showPorts);
    QFETCH(bool, page);
    QFETCH(QSize, size);
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::ClientOnly, folder.path());
    // The settings are written before the resize and SetPageMode that follow, and those calls lay
    // the panels out again with these values.
    RoleSettings().BorderWidth[ClientRole] = b;
    RoleSettings().ShowPorts[ClientRole] = showPorts;
    w->resize(size);
    inside(w).SetPageMode(page);

    // The border is split into h and g with h+g=b: b=5 gives h=2 and g=3, b=4 gives 2 and 2, and
    // b=0 gives 0 and 0.
    const int h = b / 2;
    const int g = b - h;
    const QFont font(inside(w).ClientArea()->font());
    const QString widest =
        showPorts ? QStringLiteral("255.255.255.255:00000") : QStringLiteral("255.255.255.255");
    // tw is the pixel width of the widest list entry; with ports shown, a colon and five digits
    // are appended to the address.
    const int tw = QFontMetrics(font).horizontalAdvance(widest);
    const int sb = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int W = inside(w).ClientArea()->width();
    const int H = inside(w).ClientArea()->height();
    // Where the widest entry, beside the list's scroll bar, needs more, the column is wider.
    QListWidget probe;
    // The probe copies the real list's font and frame style, so its column hint and frame width
    // match what the window's list needs.
    probe.setFont(font);
    probe.setFrameStyle(inside(w).LiBxClie()->frameStyle());
    probe.addItem(widest);
    // listNeeds is the column hint plus the frame on both sides plus room for the vertical scroll
    // bar.
    const int listNeeds = probe.sizeHintForColumn(0) + 2 * probe.frameWidth() + sb;
    // wl is the larger of two needs. With the sample values tw=150, b=4, h=2, sb=16 and
    // listNeeds=190, the first gives 150+4+26+16=196 and the second gives 190+16+4+2=212, so
    // wl=212.
    const int wl = qMax(tw + b + 26 + sb, listNeeds + 16 + b + h);
    // The middle strip gets the rounded-down half of H-53, and the lower strip gets the rest less
    // 55. For example, H=440 gives hm=193 and hu=192.
    const int hm = (H - 53) / 2;
    const int hu = H - 55 - hm;

    // Every width below is measured from this font, so a different family would make all the other
    // comparisons meaningless.
    QCOMPARE(font.family(), QStringLiteral("Courier New"));
    // The top, middle and lower strips and the status bar stack down the client area inside a
    // 1-pixel margin, each starting where the previous one ends.
    QCOMPARE(edgesOf(inside(w).PaOben()->geometry()), (Edges{1, 1, W - 1, 33}));
    QCOMPARE(edgesOf(inside(w).PaMitt()->geometry()), (Edges{1, 33, W - 1, 33 + hm}));
    QCOMPARE(edgesOf(inside(w).PaUntn()->geometry()), (Edges{1, 33 + hm, W - 1, H - 22}));
    QCOMPARE(edgesOf(inside(w).StatusBar()->geometry()), (Edges{1, H - 22, W - 1, H - 1}));
    // The middle strip splits at wl. The outer panels sit b in from their strip, and only h on the
    // inside where client and write panels meet, so the gap between them is h+g=b.
    QCOMPARE(edgesOf(inside(w).PaMittLi()->geometry()), (Edges{0, 0, wl, hm}));
    QCOMPARE(edgesOf(inside(w).PaMittRe()->geometry()), (Edges{wl, 0, W - 2, hm}));
    QCOMPARE(edgesOf(inside(w).PaClieOu()->geometry()), (Edges{b, b, wl - h, hm - h}));
    QCOMPARE(edgesOf(inside(w).PaWritOu()->geometry()), (Edges{g, b, (W - 2 - wl) - b, hm - h}));
    QCOMPARE(edgesOf(inside(w).PaReadOu()->geometry()), (Edges{b, g, W - 2 - b, hu - b}));
    QCOMPARE(inside(w).PaObenLi()->width(), 8 + h + 2);

    const auto inner = [](const QWidget *outer) {
        return Edges{8, 8, outer->width() - 8, outer->height() - 8};
    };
    // Every inner panel is inset 8 pixels on each side of its outer panel.
    QCOMPARE(edgesOf(inside(w).PaClieIn()->geometry()), inner(inside(w).PaClieOu()));
    QCOMPARE(edgesOf(inside(w).PaWritIn()->geometry()), inner(inside(w).PaWritOu()));
    Edges read = inner(inside(w).PaReadOu());
    // In page mode the read area's inner panel starts wl further right.
    if (page)
        read.left += wl;
    QCOMPARE(edgesOf(inside(w).PaReadIn()->geometry()), read);
    QCOMPARE(inside(w).SpBuConnect()->x(), 8);
    QCOMPARE(inside(w).LaTitl()->x(), 44);
}

void LayoutTest::showPortsWidensTheColumnBySixCharacters()
{
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::Switchable, folder.path());
    const int narrow = inside(w).PaMittLi()->width();
    // With a null sender, the handler toggles port display; only the client role's setting
    // changes.
    inside(w).MeViPortClick(nullptr);
    QVERIFY(inside(w).MeViPort()->isChecked());
    QVERIFY(RoleSettings().ShowPorts[ClientRole]);
    QVERIFY(!RoleSettings().ShowPorts[ServerRole]);
    const QFontMetrics metrics(inside(w).ClientArea()->font());
    const int sixMore = metrics.horizontalAdvance(QStringLiteral("255.255.255.255:00000")) -
                        metrics.horizontalAdvance(QStringLiteral("255.255.255.255"));
    // A column that holds an entry of fractional width whole may take one pixel more.
    QVERIFY(qAbs(inside(w).PaMittLi()->width() - narrow - sixMore) <= 1);
    // The appended text ":00000" measures as six digits to within a pixel, which holds for a
    // fixed-pitch font.
    QVERIFY(qAbs(sixMore - metrics.horizontalAdvance(QStringLiteral("000000"))) <= 1);
    inside(w).MeViPortClick(nullptr);
    // A second click restores the column's exact original width.
    QCOMPARE(inside(w).PaMittLi()->width(), narrow);
}

void LayoutTest::placeholdersStandInTheMiddle()
{
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::Switchable, folder.path());
    // In server mode both placeholder labels are shown.
    inside(w).SetServerMode(true);
    for (auto [outer, label] : {std::pair{inside(w).PaWritOu(), inside(w).LaWritIn()},
                                std::pair{inside(w).PaReadOu(), inside(w).LaReadIn()}}) {
        QVERIFY(!label->isHidden());
        // Each placeholder text spans three lines.
        QCOMPARE(label->text().count('\n'), 2);
        QCOMPARE(label->size(), label->sizeHint());
        // Centred with integer division: an outer width of 301 and a label width of 100 give
        // x=100.
        QCOMPARE(label->x(), (outer->width() - label->width()) / 2);
        QCOMPARE(label->y(), (outer->height() - label->height()) / 2);
    }
}

void LayoutTest::hugeBorderDoesNotBreakTheWindow()
{
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::ClientOnly, folder.path());
    // These are extreme and negative widths. INT_MIN is written as -2147483647 - 1 because the
    // literal 2147483648 does not fit in an int. The only check is that the read area's width does
    // not go negative.
    for (int b : {2147483647, -2147483647 - 1, -7, 300}) {
        RoleSettings().BorderWidth[ClientRole] = b;
        inside(w).ArrangePanels();
        QVERIFY(inside(w).PaReadIn()->width() >= 0);
    }
}

void LayoutTest::controlsStayBelowTheMenuBar_data()
{
    QTest::addColumn<QString>("action");
    // Eight rows, each named by its action string and dispatched on that string below.
    for (const char *action : {"show ports", "page mode", "border 0", "border 20", "border 100000",
                               "server role", "smallest window", "larger window"})
        QTest::newRow(action) << QString::fromLatin1(action);
}

// Every way the layout runs keeps the client area below the menu bar.
void LayoutTest::controlsStayBelowTheMenuBar()
{
    QFETCH(QString, action);
    QTemporaryDir folder;
    auto w = startChatWindow(ProgramKind::Switchable, folder.path());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    VERIFY_CONTROLS_INSIDE(*w);
    // frame is the size the window decoration adds. Subtracting it makes the whole framed window
    // 450x300 or 900x700.
    const QSize frame = w->frameGeometry().size() - w->size();
    if (action == QLatin1String("show ports")) {
        inside(w).MeViPortClick(nullptr);
    } else if (action == QLatin1String("page mode")) {
        inside(w).SetPageMode(true);
    } else if (action.startsWith(QLatin1String("border "))) {
        // mid(7) skips "border " and keeps the number, so "border 100000" stores 100000.
        RoleSettings().BorderWidth[ClientRole] = action.mid(7).toInt();
        inside(w).ArrangePanels();
    } else if (action == QLatin1String("server role")) {
        inside(w).SetServerMode(true);
    } else {
        w->resize((action == QLatin1String("smallest window") ? QSize(450, 300) : QSize(900, 700)) -
                  frame);
    }
    VERIFY_CONTROLS_INSIDE(*w);
    // The client area runs from the menu bar down to the window's bottom edge.
    QCOMPARE(inside(w).ClientArea()->geometry().top(), w->menuBar()->geometry().bottom() + 1);
    QCOMPARE(inside(w).ClientArea()->geometry().bottom(), w->height() - 1);
}

QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
