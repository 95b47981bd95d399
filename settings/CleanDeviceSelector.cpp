// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CleanDeviceSelector.h"

namespace glow
{

CleanDeviceSelector::CleanDeviceSelector (juce::AudioDeviceManager& deviceManager, int maxInputChannels)
    : AudioDeviceSelectorComponent (deviceManager,
                                    0,                // minimum input channels
                                    maxInputChannels, // maximum input channels
                                    0,                // minimum output channels
                                    0,                // maximum output channels
                                    false,            // MIDI inputs
                                    false,            // MIDI output
                                    true,             // channels as stereo pairs
                                    false)            // advanced options behind a button
{
}

CleanDeviceSelector::~CleanDeviceSelector() = default;

} // namespace glow
