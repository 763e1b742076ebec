// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as designed: every place, size, font, caption, alignment and colour of the
// window and its controls, in one table that the window's construction reads.
#pragma once

#include "res/ChatAni.h"
#include "widgets/Fonts.h"
#include "widgets/Panel.h"

#include <QFrame>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>

// A font asked for by name, sized in pixels.
struct FontDesign
{
    const char *family;
    int pixelSize;
    bool bold = false;
};

// A role button: its place in the top band's right panel, its hint and its picture strip.
struct RoleButtonDesign
{
    QRect geometry;
    const char *hint;
    QPixmap (*glyph)();
    int glyphCells;
};

// A panel at an edge of its parent panel, or taking what the others leave (Client).
struct Aligned
{
    Align align;
};

// A panel or caption at the top of its parent panel, with its height.
struct AlignedAtTop
{
    Align align = Align::Top;
    int height;
};

// A control that takes what its panel leaves, with the colour it shows.
struct AreaDesign
{
    Align align = Align::Client;
    QPalette::ColorRole color;
};

// The notice shown instead of an area the server's role hides.
struct NoticeDesign
{
    const char *caption;
    QFont (*font)() = courierNewFont;
    Qt::Alignment alignment = Qt::AlignCenter;
};

// The values as the window's designer set them. Controls are named as in the window; a size
// or place not given here is the one a new control has.
struct DesignedControls
{
    // The window: its outer place and size, the smallest outer size, and the client area that
    // holds every control.
    QPoint position{423, 313};
    QSize outerSize{523, 431};
    QSize smallestOuterSize{450, 300};
    struct
    {
        QPalette::ColorRole color = QPalette::Base;
        int borderWidth = 1;
        QFont (*font)() = courierNewFont;
    } ClientArea;
    // The Listen button's animation and the client's watchdog.
    int timerInterval = 125;
    // Every caption beside or over a control.
    FontDesign captionFont{"Arial", 12};
    // Memos and the client list: a plain one-pixel box.
    int listFrameStyle = QFrame::Box | QFrame::Plain;
    int listFrameWidth = 1;

    // The bands from the top: the top band, the middle band, the status bar, and the lower
    // band with what is left.
    AlignedAtTop PaOben{.height = 32};
    Aligned PaMitt{Align::Top};
    struct
    {
        Align align = Align::Bottom;
        int height = 21;
        int firstPanelWidth = 130;
        QFont (*font)() = defaultDialogFont;
    } StatusBar;
    Aligned PaUntn{Align::Client};

    // The top band: a spacer, the address box with its caption, the title and the role buttons.
    Aligned PaObenLi{Align::Left};
    struct
    {
        Align align = Align::Left;
        int width = 236;
        Panel::Bevel bevel = Panel::Bevel::Raised;
    } PaObenMi;
    struct
    {
        Align align = Align::Client;
        Panel::Bevel bevel = Panel::Bevel::Raised;
        int borderWidth = 1;
    } PaObenRe;
    struct
    {
        QRect geometry{2, 5, 137, 22};
        QPalette::ColorRole color = QPalette::Base;
    } CoBxIPs;
    struct
    {
        const char *caption = "my IP-Address";
        QPoint position{146, 8};
    } LaIP;
    struct
    {
        FontDesign font{"Arial", 24, true};
        int top = 2;
    } LaTitl;
    RoleButtonDesign SpBuListen{{0, 2, 27, 28}, "Listen as Server", listenGlyph, 1};
    RoleButtonDesign SpBuConnect{{0, 2, 27, 28}, "Connect as Client", connectGlyph, 4};

    // The middle band: the client-list column and the write area.
    Aligned PaMittLi{Align::Left};
    Aligned PaMittRe{Align::Client};
    struct
    {
        Align align = Align::Top;
        const char *caption = "Clients at Server:";
        int height = 16;
    } LaClie;
    AlignedAtTop LaServer{.height = 20};
    AreaDesign LiBxClie{.color = QPalette::Button};
    NoticeDesign LaWritIn{"A server is usually mute.\nTo write Server-Messages,\n"
                          "select View / WriteToClients"};
    AlignedAtTop LaWrit{.height = 20};
    AreaDesign MoWrit{.color = QPalette::Base};

    // The lower band: the read area.
    NoticeDesign LaReadIn{"A server is usually deaf.\nTo read Messages,\n"
                          "select View / ReadFromClients"};
    AlignedAtTop LaRead{.height = 20};
    AreaDesign MoRead{.color = QPalette::Button};
};

inline constexpr DesignedControls Designed{};
