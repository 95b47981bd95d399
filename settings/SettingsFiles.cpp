// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFiles.h"

#include "settings/SettingsFolder.h"

namespace glow
{

namespace
{
    // Opens both settings files and reads the saved Launchpad from the audio one. That file can be
    // handed over once, so getSavedLaunchpad must be called before takeAudioSettings.
    std::unique_ptr<juce::PropertiesFile> open (const char* suffix)
    {
        return std::make_unique<juce::PropertiesFile> (SettingsFolder::file (suffix), SettingsFolder::options (suffix));
    }
} // namespace

SettingsFiles::SettingsFiles()
{
    SettingsFolder::moveLegacyFiles();
    audioSettings = open (".settings");
    dawSettings = open (".mcu");

    // A file that does not exist yet counts as valid, so only an unreadable one is marked for
    // saving.
    if (! dawSettings->isValidFile())
        dawSettings->setNeedsToBeSaved (true);
}

MidiPortInfo SettingsFiles::getSavedLaunchpad() const
{
    jassert (audioSettings != nullptr);
    const auto setup = audioSettings->getXmlValue ("audioSetup");

    // Null when the value is absent or does not parse as XML.
    if (setup == nullptr)
        return {};

    return { setup->getStringAttribute ("defaultMidiOutput"), setup->getStringAttribute ("defaultMidiOutputDevice") };
}

std::unique_ptr<juce::PropertiesFile> SettingsFiles::takeAudioSettings()
{
    jassert (audioSettings != nullptr);
    // The move leaves audioSettings null.
    return std::move (audioSettings);
}

} // namespace glow
