// SPDX-License-Identifier: GPL-3.0-or-later
// glowstack-tone: a JACK client that plays a sine tone into the given input ports, one output
// port per target, until it is interrupted (SIGINT, SIGTERM) or the given time is up. Its command
// line is ToneOptions::usage.
//
// A is the peak as a linear amplitude (1 = 0 dBFS, 0 = silence), default 1, the same for every
// port. --levels gives each port a peak level of its own in dBFS (-120 to +20, or off), one per
// port, at most eight; --channels N plays N ports (1 to 8) at a staircase that lights one pad more
// on each channel under the application's default meter range (see ToneOptions::staircase).
// HZ defaults to 1000; --sweep moves the level up and down between DB (below 0) and 0 dB relative
// to each port's level, RATE times a second (a triangle in decibels), for a meter that keeps
// moving; without --seconds it plays until interrupted. It prints one line once every target is
// connected, so a caller can wait for it. Usage errors exit with status 2, JACK errors with 1.
#include "tools/common/Usage.h"
#include "tools/tone/ToneOptions.h"

#include <jack/jack.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace
{
constexpr int jackError = 1;
constexpr double twoPi = 6.283185307179586;

// Shared with the JACK process thread; written before activation, read-only after it, except
// for the phase, which only the process thread touches.
struct Tone
{
    std::vector<jack_port_t*> ports;
    std::vector<double> amplitudes; // one per port
    double phaseStep = 0.0;
    double phase = 0.0;
    double sweepLowDb = 0.0;
    double sweepStep = 0.0; // sweep cycles per sample
    double sweepPhase = 0.0;
};

// The sweep's gain at a point of its cycle (0..1): from the low level up to 0 dB and back.
double sweepGain (const Tone& tone, double cyclePhase)
{
    const auto triangle = 1.0 - std::abs (2.0 * cyclePhase - 1.0);
    return std::pow (10.0, tone.sweepLowDb * (1.0 - triangle) / 20.0);
}

int process (jack_nframes_t frames, void* arg)
{
    auto& tone = *static_cast<Tone*> (arg);
    auto phase = tone.phase;
    auto sweepPhase = tone.sweepPhase;

    for (size_t p = 0; p < tone.ports.size(); ++p)
    {
        auto* out = static_cast<jack_default_audio_sample_t*> (jack_port_get_buffer (tone.ports[p], frames));
        const auto amplitude = tone.amplitudes[p];
        phase = tone.phase;
        sweepPhase = tone.sweepPhase;

        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            const auto gain = tone.sweepStep > 0.0 ? sweepGain (tone, sweepPhase) : 1.0;
            out[i] = (jack_default_audio_sample_t) (amplitude * gain * std::sin (phase));
            phase = std::fmod (phase + tone.phaseStep, twoPi);
            sweepPhase = std::fmod (sweepPhase + tone.sweepStep, 1.0);
        }
    }

    tone.phase = phase;
    tone.sweepPhase = sweepPhase;
    return 0;
}

std::string formatNumber (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", value);
    return text;
}

// Waits for SIGINT or SIGTERM, or until the time is up when seconds > 0.
void waitForEnd (const sigset_t& signals, double seconds)
{
    if (seconds <= 0.0)
    {
        int received = 0;
        sigwait (&signals, &received);
        return;
    }

    timespec timeout {};
    timeout.tv_sec = (time_t) seconds;
    timeout.tv_nsec = (long) ((seconds - (double) timeout.tv_sec) * 1.0e9);

    while (sigtimedwait (&signals, nullptr, &timeout) < 0 && errno == EINTR)
    {
    }
}

// What is playing, in the line a caller waits for: the one amplitude, or each port's level.
std::string describeLoudness (const glow::ToneOptions& options)
{
    if (! options.hasLevels())
        return "amplitude " + formatNumber (options.amplitude);

    std::string levels;

    for (auto levelDb : options.levelsDb)
        levels += (levels.empty() ? "" : " ") + (std::isfinite (levelDb) ? formatNumber (levelDb) : std::string ("off"));

    return "levels " + levels + " dBFS";
}
} // namespace

int main (int argc, char** argv)
{
    const glow::Usage usage { "glowstack-tone", glow::ToneOptions::usage };

    if (usage.answersHelp (argc, argv))
        return glow::Usage::helpStatus;

    glow::ToneOptions options;
    std::string error;

    if (! glow::ToneOptions::parse (argc, argv, options, error))
        return usage.refuse (error);

    // Blocked before JACK starts its threads, so that they inherit the mask and only sigwait sees
    // the signals.
    sigset_t signals;
    sigemptyset (&signals);
    sigaddset (&signals, SIGINT);
    sigaddset (&signals, SIGTERM);
    pthread_sigmask (SIG_BLOCK, &signals, nullptr);

    jack_status_t status {};
    auto* client = jack_client_open (options.clientName.c_str(), JackNoStartServer, &status);

    if (client == nullptr)
    {
        std::fprintf (stderr, "glowstack-tone: cannot connect to the JACK server (status 0x%x)\n", (unsigned) status);
        return jackError;
    }

    Tone tone;
    tone.amplitudes = options.amplitudes();
    tone.phaseStep = twoPi * options.frequency / (double) jack_get_sample_rate (client);
    tone.sweepLowDb = options.sweepLowDb;
    tone.sweepStep = options.sweepRate / (double) jack_get_sample_rate (client);

    for (size_t i = 0; i < options.targets.size(); ++i)
    {
        const auto name = "out_" + std::to_string (i + 1);
        auto* port = jack_port_register (client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);

        if (port == nullptr)
        {
            std::fprintf (stderr, "glowstack-tone: cannot register port %s\n", name.c_str());
            jack_client_close (client);
            return jackError;
        }

        tone.ports.push_back (port);
    }

    jack_set_process_callback (client, process, &tone);

    if (jack_activate (client) != 0)
    {
        std::fprintf (stderr, "glowstack-tone: cannot activate the client\n");
        jack_client_close (client);
        return jackError;
    }

    for (size_t i = 0; i < options.targets.size(); ++i)
    {
        const auto result = jack_connect (client, jack_port_name (tone.ports[i]), options.targets[i].c_str());

        if (result != 0 && result != EEXIST)
        {
            std::fprintf (stderr, "glowstack-tone: cannot connect to %s\n", options.targets[i].c_str());
            jack_client_close (client);
            return jackError;
        }
    }

    std::printf ("glowstack-tone: playing %s at %g Hz into %zu port(s)\n", describeLoudness (options).c_str(), options.frequency, options.targets.size());
    std::fflush (stdout);

    waitForEnd (signals, options.seconds);
    jack_client_close (client);
    return 0;
}
