// SPDX-License-Identifier: GPL-2.0-or-later
// The PC speaker as a square wave through SDL audio, and the delay.
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <atomic>

// The audio device, opened at the first tone so that a session without a
// beep never touches the sound system; 0 while none is open. Set by
// SpeakerTone, cleared by CloseSpeaker.
static SDL_AudioDeviceID speakerDevice = 0;
// Set when opening failed: a machine without sound stays silent and is not
// asked again at every beep. Read and set by SpeakerTone.
static bool speakerUnavailable = false;
// Frequency of the tone now sounding, 0 for silence. Written by SpeakerTone
// and SpeakerOff, read by the audio callback on SDL's audio thread.
static std::atomic<unsigned> speakerFrequency{0};
// Sample rate of the open device; set when it opens, read by the callback.
static int speakerRate = 0;
// Position in the wave as a 32-bit fraction of one period; only the audio
// callback uses it.
static uint32_t speakerPhase = 0;

constexpr Sint16 speakerAmplitude = 6000;

static void FillSpeaker(void *, Uint8 *stream, int length)
{
    Sint16 *samples = reinterpret_cast<Sint16 *>(stream);
    int count = length / static_cast<int>(sizeof(Sint16));
    unsigned frequency = speakerFrequency.load(std::memory_order_relaxed);
    if (frequency == 0 || speakerRate <= 0) {
        for (int i = 0; i < count; ++i)
            samples[i] = 0;
        return;
    }
    uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(frequency) << 32) / static_cast<uint64_t>(speakerRate));
    for (int i = 0; i < count; ++i) {
        samples[i] = speakerPhase < 0x80000000u ? speakerAmplitude : static_cast<Sint16>(-speakerAmplitude);
        speakerPhase += step;
    }
}

static bool OpenSpeaker()
{
    if (speakerDevice != 0)
        return true;
    if (speakerUnavailable)
        return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        speakerUnavailable = true;
        return false;
    }
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;   // about 12 ms, so a 100 ms beep starts and stops on time
    wanted.callback = FillSpeaker;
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

void SpeakerTone(unsigned frequency)
{
    if (OpenSpeaker())
        speakerFrequency.store(frequency, std::memory_order_relaxed);
}

void SpeakerOff()
{
    speakerFrequency.store(0, std::memory_order_relaxed);
}

void CloseSpeaker()
{
    speakerFrequency.store(0, std::memory_order_relaxed);
    if (speakerDevice == 0)
        return;
    // The audio subsystem stays up for the same reason as the video one
    // (see closegraph).
    SDL_CloseAudioDevice(speakerDevice);
    speakerDevice = 0;
}

void DelayMs(unsigned milliseconds)
{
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
