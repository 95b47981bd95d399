// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CleanDeviceSelector.h"
#include "ui/LookAndFeel_Tarnwell.h"

namespace glow
{

// The content of the modal "Audio Settings" dialog: a titled panel around the audio device
// selector, in the application's theme. Message thread only.
class SettingsPanel : public juce::Component
{
public:
    explicit SettingsPanel (juce::AudioDeviceManager& deviceManager);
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
