// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A processor on virtual devices, with a ".mcu" settings file of the test's own, prepared and
// ready for an editor, and the context an editor is made with; Ports is the port layer (the
// virtual one, or a test's variant of it).

#include "processor/AppProcessor.h"
#include "ui/EditorContext.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>

namespace glow::test
{
template <typename Ports>
struct EditorFixture
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 800;

    EditorFixture()
    {
        context.dawPicture = [this]
        { return dawPicture; };
        processor.setEditorContext (&context);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    ~EditorFixture() { settingsFile.deleteFile(); }

    /** Sets a parameter from outside the editor, as a host does. (Through the state tree it could
        be lost: the tree learns of the editor's own changes only on a message loop's timer, so a
        value it still holds from before would count as no change.) */
    void set (const char* id, float plainValue)
    {
        auto& parameter = *processor.getAPVTS().getParameter (id);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    }

    int raw (const char* id) { return (int) processor.getAPVTS().getRawParameterValue (id)->load(); }

    /** Blocks of a loud sine on the left and a quieter one on the right. */
    void playLoudSignal (int blocks = 30)
    {
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int b = 0; b < blocks; ++b)
        {
            for (int s = 0; s < blockSize; ++s)
            {
                const auto wave = std::sin ((float) (b * blockSize + s) * 0.05f);
                buffer.setSample (0, s, 0.9f * wave);
                buffer.setSample (1, s, 0.2f * wave);
            }
            processor.processBlock (buffer, midi);
        }
    }

    static juce::PropertiesFile::Options settingsOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "GlowstackEditorTest";
        return options;
    }

    juce::File settingsFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory) // this run's own
                                  .getNonexistentChildFile ("glowstack-editor-test", ".mcu", false);
    juce::PropertiesFile settings { settingsFile, settingsOptions() };
    Ports ports;
    EditorContext context { &ports, &settings, {}, nullptr, nullptr, nullptr };
    Grid8x8 dawPicture {}; // what the scheduler would hand the editor in DAW mode
    AppProcessor processor;
};
} // namespace glow::test
