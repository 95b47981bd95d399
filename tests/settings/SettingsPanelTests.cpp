// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsPanel.h"

#include <gtest/gtest.h>

using namespace glow;

TEST (SettingsPanel, LayoutAndPaint)
{
    juce::AudioDeviceManager deviceManager;
    SettingsPanel panel (deviceManager, 2);
    ASSERT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 500, 316));

    auto* selector = dynamic_cast<CleanDeviceSelector*> (panel.getChildComponent (0));
    ASSERT_NE (selector, nullptr);
    // The selector is placed 37 from the top and 14 from the sides; JUCE's selector then fits its
    // own height to the sections it shows.
    EXPECT_EQ (selector->getPosition(), juce::Point<int> (14, 37));
    EXPECT_EQ (selector->getWidth(), 472);

    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), false, 1.0f);
    EXPECT_EQ (image.getPixelAt (250, 36).getARGB(), 0xFFD4D2C8u); // the rule under the title
    EXPECT_EQ (image.getPixelAt (5, 20).getARGB(), 0xFFF5F3EEu);   // paper left of the title

    // The title's muted ink appears between the left margin and the rule, and nowhere left of it.
    auto inked = false;
    for (int x = 14; x < 150 && ! inked; ++x)
        for (int y = 8; y < 30 && ! inked; ++y)
            inked = image.getPixelAt (x, y).getARGB() != 0xFFF5F3EEu;
    EXPECT_TRUE (inked);
    for (int y = 0; y < 36; ++y)
        EXPECT_EQ (image.getPixelAt (13, y).getARGB(), 0xFFF5F3EEu) << y;
}

//==============================================================================
namespace
{
// A device with ten inputs that delivers nothing: enough for the selector to list its channels.
class TenInputDevice : public juce::AudioIODevice
{
public:
    TenInputDevice()
        : AudioIODevice ("ten", "Ten")
    {
    }

    juce::StringArray getOutputChannelNames() override { return {}; }
    juce::StringArray getInputChannelNames() override
    {
        juce::StringArray names;
        for (int i = 1; i <= 10; ++i)
            names.add ("in " + juce::String (i));
        return names;
    }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 512 }; }
    int getDefaultBufferSize() override { return 512; }
    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger&, double, int) override
    {
        activeInputs = inputs;
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return opened; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 512; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return {}; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::BigInteger activeInputs;
    bool opened = false;
};

class TenInputDeviceType : public juce::AudioIODeviceType
{
public:
    TenInputDeviceType()
        : AudioIODeviceType ("Ten")
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override { return wantInputNames ? juce::StringArray { "ten" } : juce::StringArray {}; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override { return device != nullptr && asInput ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new TenInputDevice(); }
};

juce::ListBox* findInputChannelList (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* list = dynamic_cast<juce::ListBox*> (child))
            return list;

        if (auto* found = findInputChannelList (*child))
            return found;
    }

    return nullptr;
}
} // namespace

// The selector lets the user turn on as many input channels as the meter style shows, as stereo
// pairs; a pair beyond that limit replaces the first one turned on.
TEST (SettingsPanel, OffersAsManyInputChannelsAsTheStyleShows)
{
    for (int limit : { 2, 8 })
    {
        juce::AudioDeviceManager deviceManager;
        deviceManager.addAudioDeviceType (std::make_unique<TenInputDeviceType>());
        ASSERT_EQ (deviceManager.initialise (2, 0, nullptr, false), juce::String());

        SettingsPanel panel (deviceManager, limit);
        auto* listBox = findInputChannelList (panel);
        ASSERT_NE (listBox, nullptr);
#if JUCE_MAJOR_VERSION >= 8
        auto* list = listBox->getListBoxModel();
#else
        auto* list = listBox->getModel();
#endif
        ASSERT_NE (list, nullptr);
        ASSERT_EQ (list->getNumRows(), 5); // five pairs of the ten inputs

        for (int pair = 0; pair < 5; ++pair)
            if (! deviceManager.getAudioDeviceSetup().inputChannels[pair * 2])
                list->returnKeyPressed (pair); // the key that flips a pair

        EXPECT_EQ (deviceManager.getAudioDeviceSetup().inputChannels.countNumberOfSetBits(), limit) << "limit " << limit;
        EXPECT_EQ (deviceManager.getCurrentAudioDevice()->getActiveInputChannels().countNumberOfSetBits(), limit) << "limit " << limit;
        deviceManager.closeAudioDevice();
    }
}
