// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/CleanDeviceSelector.h"
#include "theme/LookAndFeel_Tarnwell.h"

namespace glow
{

// The content of the modal "Audio Settings" dialog: a titled panel around the audio device
// selector, in the application's theme. It offers as many input channels as the meter style
// shows (maxMeteredChannels); the dialog is modal, so the style cannot change while it is open.
// Message thread only.
class SettingsPanel : public juce::Component
{
public:
    SettingsPanel (juce::AudioDeviceManager& deviceManager, int maxInputChannels);
    ~SettingsPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int width = 500;
    static constexpr int height = 316;

private:
    LookAndFeel_Tarnwell lookAndFeel;
    CleanDeviceSelector selector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};

} // namespace glow
