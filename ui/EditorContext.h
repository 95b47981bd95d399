// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/LaunchpadProtocol.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace glow
{
class MidiPorts;

// What the editor reaches beyond the processor's parameters and pictures. The window fills it in
// and hands it to the processor, which gives each editor it creates a copy. A part left empty is
// left out: no list to show, no choice saved, no dialog.
//
// Message thread. Whatever it points to outlives every editor.
struct EditorContext
{
    // Lists the Launchpad outputs and the DAW inputs; the Launchpad is chosen here.
    MidiPorts* midiPorts = nullptr;

    // The ".mcu" settings, where the chosen DAW port is saved by name.
    juce::PropertiesFile* dawSettings = nullptr;

    // The file the application logs to, which the Setup Guide names.
    juce::File logFile;

    // Opens the audio settings dialog.
    std::function<void()> showAudioSettings;

    // The DAW meter picture the pads show now, upright.
    std::function<Grid8x8()> dawPicture;

    // Resets the held peak and latched clip of the meter in this column of the upright picture,
    // in the mode shown, as a press of one of its pads does.
    std::function<void (int uprightColumn)> resetMeter;
};

} // namespace glow
