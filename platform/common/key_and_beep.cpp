// SPDX-License-Identifier: GPL-2.0-or-later
// The program's key read and beep, over what each back end provides.
#include "platform/platform.h"

uint16_t (*keyWaitHook)() = nullptr;

uint16_t ReadKey()
{
    if (keyWaitHook == nullptr)
        return WaitForKey();
    return keyWaitHook();
}

void Beep()
{
    SpeakerTone(640);
    DelayMs(100);
    SpeakerOff();
}
