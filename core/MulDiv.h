// SPDX-License-Identifier: GPL-3.0-or-later
// MulDiv: dialog units to pixels, rounded.
#pragma once

// n × m ÷ d over a 64-bit product, rounded to the nearest integer with halves away from zero;
// -1 when d is 0 or the result does not fit into 32 bits. Dialog units become pixels with it.
int MulDiv(int n, int m, int d);
