// SPDX-License-Identifier: GPL-3.0-or-later
// The questions the system asks a silent peer: every server connection, TCP or browser, has them.
#pragma once

// A client whose machine was switched off or whose cable was pulled says nothing more: after a
// while without a byte the system asks it, and after so many unanswered questions the
// connection fails like a reset.
void askWhenSilent(int descriptor);
