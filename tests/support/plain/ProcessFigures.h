// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: what this process holds now, read from /proc.
#pragma once

#include <QtGlobal>

// Open file descriptors of this process.
int openDescriptors();
// Resident memory of this process in bytes.
qint64 residentBytes();
