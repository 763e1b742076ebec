// SPDX-License-Identifier: GPL-3.0-or-later
// A panel that places its aligned children at once, with bevels and a border.
#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

// Where a child sits in its parent panel: at an edge, filling what is left, or placed freely.
enum class Align
{
    None,
    Top,
    Bottom,
    Left,
    Right,
    Client
};

// A panel that places its aligned children at once whenever its size or theirs changes: top
// children in their order from the top, then bottom ones, then left ones from the left, then
// right ones, and the client child takes what is left. Qt's layouts work later, from the
// event queue; the window's layout needs every neighbour in place before its next step.
// Aligned children keep their width or height as long as the panel has room for it.
class Panel : public QWidget
{
    Q_OBJECT
public:
    enum class Bevel
    {
        None,
        Raised,
        Lowered
    };

    explicit Panel(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    void setBevel(Bevel outer, Bevel inner = Bevel::None);
    void setBorderWidth(int width);
    // The area inside bevels and border, where aligned children go.
    QRect clientRect() const;

    // Registers a child for aligned placement, in the order of the calls.
    void addAligned(QWidget *child, Align align);
    // Sets an aligned child's width or height and places every aligned child again.
    void setAlignedWidth(QWidget *child, int width);
    void setAlignedHeight(QWidget *child, int height);
    void realign();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int bevelWidth() const;
    void setAlignedExtent(QWidget *child, int extent);

    // Each aligned child with its wanted width (left, right) or height (top, bottom); a child
    // gets less only while the panel has less room, and never reaches outside the panel.
    struct AlignedChild
    {
        QWidget *child;
        Align align;
        int extent;
    };
    QList<AlignedChild> FAligned;
    Bevel FOuter = Bevel::None;
    Bevel FInner = Bevel::None;
    int FBorderWidth = 0;
};

// Sets a widget's background colour, the way a panel shows its colour.
void setWidgetColor(QWidget *widget, const QColor &color);
