// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace glow
{

// glowstack-tone's command line, read apart from JACK so that the tests can read it as the tool does.
//
// Every target port plays the same sine; by default each at the same peak amplitude. With
// --levels (one level per port, in dBFS) or --channels N (N ports at a staircase of levels) each
// port plays at a level of its own, so that a meter of several channels shows each one apart.
struct ToneOptions
{
    // The most ports that may play at levels of their own: one per column of the grid.
    static constexpr int maxChannels = 8;

    // The range of a port's level in dBFS. JACK carries float samples, so a level above full
    // scale reaches the application unclipped, as a DAW's bus over 0 dBFS would: that is how a
    // meter's clip mark is tested.
    static constexpr double lowestLevelDb = -120.0;
    static constexpr double highestLevelDb = 20.0;

    static constexpr const char* usage = "usage: glowstack-tone [--amplitude A | --levels DB,DB,... | --channels N] [--frequency HZ]\n"
                                         "                      [--sweep DB RATE] [--seconds S] [--name CLIENT] PORT...\n"
                                         "Plays a sine tone into each JACK input PORT until interrupted or for S seconds.";

    double amplitude = 1.0; // peak, linear: 1 = 0 dBFS
    double frequency = 1000.0;
    double seconds = -1.0;   // -1: until interrupted
    double sweepLowDb = 0.0; // 0: no sweep
    double sweepRate = 0.0;
    std::string clientName = "glowstack-tone";
    std::vector<std::string> targets;
    std::vector<double> levelsDb; // one per target, -infinity for silence; empty: all at amplitude

    // Reads the arguments after the program's name. A bad or missing value gives false and a
    // one-line reason in error; options then holds what was read so far.
    static bool parse (int argc, const char* const* argv, ToneOptions& options, std::string& error);

    // The levels of --channels N: channel c (1..N) at the middle of the band of levels that light
    // c pads of eight under the application's default range (-23.4 to +12 dB, 4.425 dB a pad), so
    // that each channel lights one pad more than the one before: -23.4 + (c - 0.5) * 4.425 dB.
    static std::vector<double> staircase (int channels);

    // The peak amplitude of each target's tone, linear (1 = 0 dBFS), in the order of the targets.
    std::vector<double> amplitudes() const;

    // Whether the ports play at levels of their own rather than all at amplitude.
    bool hasLevels() const noexcept { return ! levelsDb.empty(); }
};

} // namespace glow
