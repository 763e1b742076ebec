// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: the frame of a test class whose windows draw from the animation strip.
#include "tests/support/res/StripTest.h"
#include "res/ChatAni.h"

void StripTest::initTestCase()
{
    ChatAniStart();
}

void StripTest::cleanupTestCase()
{
    ChatAniEnd();
}
