// How the platform's own controls show to assistive technology (screen readers).
#pragma once

// Makes the speed buttons, colour panels and status bars known to assistive technology with a
// role, a name and what they can do; called by their constructors, does its work once.
void installAccessibleControls();
