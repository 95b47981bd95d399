// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

namespace glow
{

// JUCE's audio device selector cut down to what the meter needs: an input device with up to
// maxInputChannels channels (offered as stereo pairs), its sample rate and buffer size; no outputs
// and no MIDI.
class CleanDeviceSelector : public juce::AudioDeviceSelectorComponent
{
public:
    CleanDeviceSelector (juce::AudioDeviceManager& deviceManager, int maxInputChannels);
    ~CleanDeviceSelector() override;
};

} // namespace glow
