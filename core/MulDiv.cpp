// SPDX-License-Identifier: GPL-3.0-or-later
// MulDiv: dialog units to pixels, rounded.
#include "core/MulDiv.h"

#include <cstdint>
#include <limits>

int MulDiv(int n, int m, int d)
{
    if (d == 0)
        return -1;
    const std::int64_t product = std::int64_t(n) * m;
    const std::int64_t magnitude = product < 0 ? -product : product;
    const std::int64_t divisor = d < 0 ? -std::int64_t(d) : d;
    // Rounding is done on the magnitudes and the sign is set afterwards, so halves go away from
    // zero: 7 × 3 ÷ 2 gives (21 + 1) / 2 = 11, and -7 × 3 ÷ 2 gives -11.
    std::int64_t quotient = (magnitude + divisor / 2) / divisor;
    if ((product < 0) != (d < 0))
        quotient = -quotient;
    // Two int factors cannot overflow the 64-bit product, so only the rounded quotient needs the
    // range check.
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min())
        return -1;
    return int(quotient);
}
