// SPDX-License-Identifier: GPL-3.0-or-later
// TColor, the settings' colour form, and its conversion to and from QColor.
#include "widgets/Colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace {
struct SystemColor
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

constexpr QPalette::ColorGroup Active = QPalette::Active;
constexpr QPalette::ColorGroup Disabled = QPalette::Disabled;
constexpr quint32 SystemColorFlag = 0x80000000u;

// Indexed by the system colour number: scroll bar, desktop, active caption, inactive
// caption, menu, window, window frame, menu text, window text, caption text, active border,
// inactive border, application workspace, highlight, highlight text, button face, button
// shadow, grey text, button text, inactive caption text, button highlight, 3D dark shadow,
// 3D light, info text, info background, (unused), hot light, the two caption gradients,
// menu highlight, menu bar.
const SystemColor SystemColors[] = {
    {Active, QPalette::Button},
    {Active, QPalette::Dark},
    {Active, QPalette::Highlight},
    {Active, QPalette::Mid},
    {Active, QPalette::Window},
    {Active, QPalette::Base},
    {Active, QPalette::Shadow},
    {Active, QPalette::WindowText},
    {Active, QPalette::Text},
    {Active, QPalette::HighlightedText},
    {Active, QPalette::Button},
    {Active, QPalette::Button},
    {Active, QPalette::Dark},
    {Active, QPalette::Highlight},
    {Active, QPalette::HighlightedText},
    {Active, QPalette::Button},
    {Active, QPalette::Dark},
    {Disabled, QPalette::Text},
    {Active, QPalette::ButtonText},
    {Active, QPalette::WindowText},
    {Active, QPalette::Light},
    {Active, QPalette::Shadow},
    {Active, QPalette::Midlight},
    {Active, QPalette::ToolTipText},
    {Active, QPalette::ToolTipBase},
    {Active, QPalette::NoRole},
    {Active, QPalette::Link},
    {Active, QPalette::Highlight},
    {Active, QPalette::Mid},
    {Active, QPalette::Highlight},
    {Active, QPalette::Window},
};
constexpr quint32 SystemColorCount = sizeof(SystemColors) / sizeof(SystemColors[0]);
} // namespace

QColor colorFromTColor(TColor color)
{
    if ((color & 0xFF000000u) == 0)
        return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    const quint32 number = color & 0x00FFFFFFu;
    if ((color & 0xFF000000u) == SystemColorFlag && number < SystemColorCount &&
        SystemColors[number].role != QPalette::NoRole) {
        const SystemColor &system = SystemColors[number];
        return QGuiApplication::palette().color(system.group, system.role);
    }
    return QColor(Qt::gray);
}

TColor tColorFromColor(const QColor &color)
{
    const QRgb rgb = color.rgb();
    return TColor(qRed(rgb)) | TColor(qGreen(rgb)) << 8 | TColor(qBlue(rgb)) << 16;
}
