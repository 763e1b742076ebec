// SPDX-License-Identifier: GPL-3.0-or-later
// The system's message text for an error code.
#pragma once

#include <QString>

// The system's message for an error code, at most 256 characters, with trailing blanks,
// control characters and full stops removed; empty when the system has no text for it.
QString systemErrorText(int code);
