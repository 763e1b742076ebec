#pragma once

// Runs one chat program of the given kind from start-up to shut-down; returns the exit code.
int runChatProgram(int argc, char **argv, unsigned char programKind);
