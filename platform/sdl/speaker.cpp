// SPDX-License-Identifier: GPL-2.0-or-later
// The PC speaker as a square wave through SDL audio, and the delay.
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <dlfcn.h>

// The audio device, opened at the first tone so that a session without a
// beep never touches the sound system; 0 while none is open. Set by
// OpenSpeaker, cleared by CloseSpeaker.
static SDL_AudioDeviceID speakerDevice = 0;
// Set when opening failed: a machine without sound stays silent and is not
// asked again at every beep. Read and set by OpenSpeaker.
static bool speakerUnavailable = false;
// Frequency of the tone now sounding, 0 for silence. Written by SpeakerTone
// and SpeakerOff, read by DelayMs, which queues the tone's samples.
static unsigned speakerFrequency = 0;
// Sample rate of the open device; set by OpenSpeaker, read by DelayMs.
static int speakerRate = 0;
// Position in the wave as a 32-bit fraction of one period, so that a tone
// queued over several delays stays one wave. Reset by SpeakerTone, advanced
// by QueueTone.
static uint32_t speakerPhase = 0;
// Thousandths of a sample owed to the tone by the delays so far, so that
// delays of any length add up to the exact number of samples. Reset by
// SpeakerTone, kept by QueueTone.
static unsigned speakerSampleRemainder = 0;

constexpr Sint16 speakerAmplitude = 6000;

// libasound's error handler: ALSA reports a machine without a sound card
// with eight lines on stderr, which is no business of the user's; the
// program stays silent instead.
static void IgnoreAlsaError(const char *, int, const char *, int, const char *, ...) {}

// SDL loads libasound itself when it tries the ALSA driver; opening the same
// library here first gives the handler to the copy SDL then uses. The
// library stays loaded, as SDL keeps it too.
static void SilenceAlsa()
{
    void *alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr)
        return;   // no ALSA: nothing to silence
    using Handler = void (*)(const char *, int, const char *, int, const char *, ...);
    using SetHandler = int (*)(Handler);
    SetHandler set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr)
        set(IgnoreAlsaError);
}

static bool OpenSpeaker()
{
    if (speakerDevice != 0)
        return true;
    if (speakerUnavailable)
        return false;
    SilenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        speakerUnavailable = true;
        return false;
    }
    // No callback: the tone's samples are queued (SDL_QueueAudio), so a beep
    // holds exactly as many samples as its delay lasts, however late SDL's
    // audio thread comes for them; once they are played the device plays
    // silence.
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;   // about 12 ms, so a beep starts soon after it is queued
    SDL_AudioSpec obtained;
    speakerDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (speakerDevice == 0) {
        speakerUnavailable = true;
        return false;
    }
    speakerRate = obtained.freq;
    SDL_PauseAudioDevice(speakerDevice, 0);
    return true;
}

// Queues the samples of the sounding tone for a delay of the given length.
static void QueueTone(unsigned milliseconds)
{
    uint64_t owed = static_cast<uint64_t>(speakerRate) * milliseconds + speakerSampleRemainder;
    uint64_t count = owed / 1000;
    speakerSampleRemainder = static_cast<unsigned>(owed % 1000);
    uint32_t step =
        static_cast<uint32_t>((static_cast<uint64_t>(speakerFrequency) << 32) / static_cast<uint64_t>(speakerRate));
    Sint16 block[1024];
    while (count > 0) {
        unsigned n = count < 1024 ? static_cast<unsigned>(count) : 1024;
        for (unsigned i = 0; i < n; ++i) {
            block[i] = speakerPhase < 0x80000000u ? speakerAmplitude : static_cast<Sint16>(-speakerAmplitude);
            speakerPhase += step;
        }
        SDL_QueueAudio(speakerDevice, block, n * static_cast<Uint32>(sizeof block[0]));
        count -= n;
    }
}

void SpeakerTone(unsigned frequency)
{
    if (!OpenSpeaker())
        return;
    speakerFrequency = frequency;
    speakerPhase = 0;
    speakerSampleRemainder = 0;
}

void SpeakerOff()
{
    speakerFrequency = 0;
}

void CloseSpeaker()
{
    speakerFrequency = 0;
    if (speakerDevice == 0)
        return;
    // The last beep is heard to its end, not cut off by the program's exit:
    // a queue that is still draining is given a little more than one tone.
    for (int waited = 0; waited < 200 && SDL_GetQueuedAudioSize(speakerDevice) > 0; waited += 5)
        SDL_Delay(5);
    // The audio subsystem stays up for the same reason as the video one
    // (see closegraph).
    SDL_CloseAudioDevice(speakerDevice);
    speakerDevice = 0;
}

void DelayMs(unsigned milliseconds)
{
    if (speakerFrequency != 0 && speakerDevice != 0)
        QueueTone(milliseconds);
    // In short steps with the event queue pumped in between, so the desktop
    // never takes the window for hung; the events wait for the next key read.
    while (milliseconds > 0) {
        unsigned step = milliseconds < 20 ? milliseconds : 20;
        SDL_Delay(step);
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
            SDL_PumpEvents();
        milliseconds -= step;
    }
}
