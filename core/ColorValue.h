// SPDX-License-Identifier: GPL-3.0-or-later
// TColor, the form in which the settings keep a colour.
#pragma once

#include <QtGlobal>

// A colour in the form the settings keep it: 0x00BBGGRR for RGB colours; a non-zero highest
// byte marks a system colour (0x800000nn is system colour number nn).
using TColor = quint32;
