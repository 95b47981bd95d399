// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/MidiPorts.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace glow
{

// The application's two settings files, opened from the settings folder (see SettingsFolder)
// after the settings of an earlier build were moved there: ".settings", which the standalone
// plug-in holder takes over (audio device set-up and the processor's state), and ".mcu" (the DAW
// port's name), which stays here. A damaged ".mcu" reads as empty and is written back whole at
// exit, so that the next start finds a readable file.
//
// Message thread only.
class SettingsFiles
{
public:
    SettingsFiles();

    // The Launchpad the ".settings" file remembers (empty when none), as it was saved: the holder
    // reopens it by its identifier, which may belong to another device by now.
    MidiPortInfo getSavedLaunchpad() const;

    // The ".settings" file, once, for the plug-in holder that owns it from then on.
    std::unique_ptr<juce::PropertiesFile> takeAudioSettings();

    juce::PropertiesFile& getDawSettings() const noexcept { return *dawSettings; }

private:
    std::unique_ptr<juce::PropertiesFile> audioSettings;
    std::unique_ptr<juce::PropertiesFile> dawSettings;

    JUCE_DECLARE_NON_COPYABLE (SettingsFiles)
};

} // namespace glow
