// SPDX-License-Identifier: GPL-3.0-or-later
// A flat toggle button with a picture strip.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// A flat toggle button with a picture. A click flips its down state and then raises
// clicked(); setting the down state from code raises nothing. The picture strip holds one cell
// or four: up, disabled, held (mouse pressed), down. A down button is drawn pressed, with its
// picture shifted one pixel.
class SpeedButton : public QWidget
{
    Q_OBJECT
public:
    explicit SpeedButton(QWidget *parent = nullptr);

    void setGlyph(const QPixmap &strip, int cellCount);
    bool down() const { return FDown; }
    void setDown(bool down);
    // A picture painted onto the button's face at (2, 2), over the glyph, until replaced.
    void setFace(const QImage &picture);
    const QImage &face() const { return FFace; }
    // Index of the glyph cell shown now.
    int shownCell() const;
    // A click as the mouse gives one, for assistive technology: flips the down state, then
    // raises clicked().
    void click();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPixmap FGlyph;
    int FCellCount = 1;
    bool FDown = false;
    bool FHeld = false;
    QImage FFace;
};
