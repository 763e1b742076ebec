// SPDX-License-Identifier: GPL-3.0-or-later
// The limit per address, one rule for the chat port and the web port.
#pragma once

// Whether a new client from a host passes the limit: the host already has here connections on
// this port and elsewhere on the other; a limit of 0 or less is none.
constexpr bool addressLimitReached(int limit, int here, int elsewhere)
{
    return limit > 0 && here + elsewhere >= limit;
}
