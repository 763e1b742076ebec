// SPDX-License-Identifier: GPL-3.0-or-later
// The questions the system asks a silent peer: every server connection, TCP or browser, has them.
#pragma once

// A client whose machine was switched off or whose cable was pulled says nothing more: after a
// while without a byte the system asks it, and after so many unanswered questions the
// connection fails like a reset. Gives 0, or the system's error code when the system would not
// take the questions: such a client would stay listed, holding its place, long after it was gone.
[[nodiscard]] int askWhenSilent(int descriptor);
