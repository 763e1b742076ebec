// SPDX-License-Identifier: GPL-3.0-or-later
// A bevelled panel that shows a colour and reports clicks.
#pragma once

#include "widgets/Colors.h"
#include "widgets/Panel.h"

#include <QPointer>

class QLabel;

// A panel with a raised 1-pixel bevel that shows a colour and reports clicks of the left
// mouse button (pressed and released on it).
class ColorPanel : public Panel
{
    Q_OBJECT
public:
    explicit ColorPanel(QWidget *parent = nullptr);

    // The colour as given, a system colour included; shown in its current palette value.
    TColor color() const { return FColor; }
    void setColor(TColor color);
    // The label beside the panel names it, and the label's mnemonic (Alt and the underlined
    // letter) clicks it.
    void setCaption(QLabel *label);
    // A click as the mouse gives one: raises clicked().
    void click();

signals:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TColor FColor = 0;
    bool FPressed = false;
    QPointer<QLabel> FCaption;
};
