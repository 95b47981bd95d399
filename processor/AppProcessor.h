// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/Orientation.h"
#include "engines/ButterflyEngine.h"
#include "engines/MeterEngine.h"
#include "engines/MeterLayout.h"
#include "processor/LedOutput.h"
#include "processor/ParameterIds.h"
#include "processor/PublishedPicture.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

namespace glow
{
struct EditorContext;

// The audio processor: meters every audio input block on the audio thread, paints the picture of
// each due frame, publishes it upright (getPicture) and hands it to its LED output, which the
// scheduler's output pump drains. Its audio output is always silent, and it never talks to a
// device itself.
//
// Threads: processBlock and everything it touches (the engines' ballistics, the LED output's frame,
// the settings last applied) run on the audio thread; processSilence, setDawMode and the editor
// context run on the message thread. The LED output's queue is the one thing both sides lock.
class AppProcessor : public juce::AudioProcessor
{
public:
    AppProcessor();
    ~AppProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    juce::AudioProcessorValueTreeState& getAPVTS() noexcept { return apvts; }

    // The parameters, typed. Any thread; each is one atomic load and never allocates, so the audio
    // thread reads them too.
    Mode getMode() const noexcept;
    MeterStyle getMeterStyle() const noexcept;
    Orientation getOrientation() const noexcept;
    PeakHold getPeakHold() const noexcept;
    // The hold time of the "peakHold" choice, which the audio meters and the DAW strips share: 0
    // shows no peak, +infinity holds it until it is cleared.
    float getPeakHoldSeconds() const noexcept;
    ClipMode getClipMode() const noexcept;

    // The parameters themselves, for the editor's controls and their attachments. Message thread.
    juce::AudioParameterChoice& getModeParameter() noexcept { return modeParameter; }
    juce::AudioParameterChoice& getStyleParameter() noexcept { return styleParameter; }
    juce::AudioParameterBool& getMonoSumParameter() noexcept { return monoSumParameter; }
    juce::AudioParameterChoice& getOrientationParameter() noexcept { return orientationParameter; }
    juce::AudioParameterFloat& getBoostParameter() noexcept { return boostParameter; }
    juce::AudioParameterChoice& getPeakHoldParameter() noexcept { return peakHoldParameter; }
    juce::AudioParameterChoice& getClipParameter() noexcept { return clipParameter; }

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // The LED messages of the audio meter on their way to the pads: the scheduler drains them and
    // asks for full refreshes on the message thread (see LedOutput).
    LedOutput& getLedOutput() noexcept { return ledOutput; }

    // Any thread. How many blocks the audio device has delivered so far (wrapping); the audio thread
    // counts each one and nothing else, so a reader that sees the count stand still knows the
    // device has stopped.
    std::uint32_t getDeliveredBlockCount() const noexcept { return deliveredBlocks.load (std::memory_order_relaxed); }

    // Message thread, while the audio device delivers nothing: meters that many samples of silence
    // as if they had arrived, so that the picture falls as it does when the input goes quiet. Holds
    // the callback lock that the audio device's player takes around processBlock, so a device that
    // comes back meanwhile waits its turn. Not counted as a delivered block.
    void processSilence (int numSamples);

    // Any thread; lock-free. Resets the held peak and the latched clip of the meter shown in this
    // column of the upright picture in the current style (none in the butterfly style, nor in a
    // dark column), or of every meter; the audio thread carries the request out at the start of
    // its next block in the audio meter mode.
    void resetMeter (int uprightColumn) noexcept;
    void resetAllMeters() noexcept;

    // Message thread. While on, blocks only return silence: nothing is metered or queued.
    void setDawMode (bool enabled) noexcept;
    bool isDawMode() const noexcept { return dawMode.load(); }

    // Any thread. The audio picture last painted for the pads, upright (before the orientation
    // turn), for the editor's preview; dark until the first frame. Each row is read whole, but a
    // reader may see rows of two successive frames.
    Grid8x8 getPicture() const noexcept { return picture.read(); }

    const MeterEngine& getMeterEngine() const noexcept { return meterEngine; }
    const ButterflyEngine& getButterflyEngine() const noexcept { return butterflyEngine; }

    // Message thread. What the editors this processor creates reach beyond it (see EditorContext);
    // the window sets it at construction and clears it before it goes. Null gives an empty one.
    void setEditorContext (const EditorContext* context) noexcept { editorContext = context; }

private:
    void meterBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    MeterEngine::Settings meterSettingsFromParameters() const noexcept;
    void applyParameters() noexcept;
    void forgetChannelsFrom (int numChannels) noexcept;
    bool prepareInput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) const noexcept;
    void applyBoost (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) const noexcept;
    bool applyMonoSum (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) const noexcept;
    void paintFrame (int numChannels, bool mono);

    juce::AudioProcessorValueTreeState apvts;

    // The parameters, looked up once; the tree owns them.
    juce::AudioParameterChoice& modeParameter;
    juce::AudioParameterChoice& styleParameter;
    juce::AudioParameterBool& monoSumParameter;
    juce::AudioParameterChoice& orientationParameter;
    juce::AudioParameterFloat& boostParameter;
    juce::AudioParameterFloat& sensitivityParameter;
    juce::AudioParameterChoice& peakHoldParameter;
    juce::AudioParameterChoice& clipParameter;

    MeterEngine meterEngine;
    ButterflyEngine butterflyEngine;
    LedOutput ledOutput;
    PublishedPicture picture; // the upright picture of the last painted frame

    // Audio thread (and the prepare step): the rate of the last prepare, the meter settings last
    // applied, which the engine holds too, and the style the picture last took.
    double preparedSampleRate = 44100.0;
    MeterEngine::Settings appliedSettings;
    MeterStyle appliedStyle = MeterStyle::left;
    int meteredChannels = 0; // the channels the last block metered

    const EditorContext* editorContext = nullptr;

    std::atomic<bool> dawMode { false };
    std::atomic<std::uint32_t> deliveredBlocks { 0 };
    juce::AudioBuffer<float> silence; // message thread only (processSilence)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppProcessor)
};

} // namespace glow
