// SPDX-License-Identifier: GPL-3.0-or-later
// Start and release of the host's socket library.
#pragma once

// Start and release of the host's socket library. On this system there is nothing to start,
// so start-up succeeds; tests can make it fail with a given error code.
int socketLayerStartup(); // 0 or the error code
void socketLayerCleanup();
void setSocketLayerStartupErrorForTesting(int code);

// Raises the process's soft limit of open files to its hard limit: every client costs the
// server one descriptor, and the usual soft limit of 1024 is smaller than a school's network.
void raiseOpenFileLimit();
