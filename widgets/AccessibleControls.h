// SPDX-License-Identifier: GPL-3.0-or-later
// How the platform's own controls show to assistive technology (screen readers).
#pragma once

// Makes the speed buttons, colour panels, status bars and spoken notices known to assistive
// technology with a role, a name and what they can do; called by their constructors, does its
// work once.
void installAccessibleControls();
