// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/AppProcessor.h"

#include "engines/AudioPicture.h"
#include "processor/StateSanitiser.h"
#include "ui/AppEditor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace glow
{

namespace
{
    constexpr int parameterVersion = 1;

    // The app's fixed settings of its engines and its frame buffer, written once.
    constexpr float meterTopDb = 12.0f; // the sensitivity moves only the meter's floor
    constexpr float releaseMs = 300.0f;
    constexpr float butterflyShiftMs = 100.0f;
    constexpr float butterflyFadeMs = 400.0f;
    constexpr float butterflyTailFalloff = 2.5f;

    // The hold time of each "peakHold" choice; Off shows no peak cell, and an infinite hold keeps
    // the highest peak until it is cleared.
    float holdSecondsFor (PeakHold choice) noexcept
    {
        switch (choice)
        {
            case PeakHold::off:
                return 0.0f;
            case PeakHold::oneSecond:
                return 1.0f;
            case PeakHold::threeSeconds:
                return 3.0f;
            case PeakHold::untilCleared:
                return std::numeric_limits<float>::infinity();
        }

        return 0.0f;
    }

    template <typename Parameter>
    Parameter& parameter (juce::AudioProcessorValueTreeState& tree, const char* id)
    {
        auto* found = dynamic_cast<Parameter*> (tree.getParameter (id));
        jassert (found != nullptr);
        return *found;
    }

    // A choice index as the enum it stands for; the parameter keeps its index within its choices,
    // the clamp keeps a cast defined whatever happens.
    template <typename Enum>
    Enum choiceOf (const juce::AudioParameterChoice& choice) noexcept
    {
        return static_cast<Enum> (std::clamp (choice.getIndex(), 0, choice.choices.size() - 1));
    }
} // namespace

//==============================================================================
AppProcessor::AppProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "Parameters", createParameterLayout())
    , modeParameter (parameter<juce::AudioParameterChoice> (apvts, ids::mode))
    , styleParameter (parameter<juce::AudioParameterChoice> (apvts, ids::meterStyle))
    , monoSumParameter (parameter<juce::AudioParameterBool> (apvts, ids::monoSum))
    , orientationParameter (parameter<juce::AudioParameterChoice> (apvts, ids::orientation))
    , boostParameter (parameter<juce::AudioParameterFloat> (apvts, ids::boostDb))
    , sensitivityParameter (parameter<juce::AudioParameterFloat> (apvts, ids::sensitivity))
    , peakHoldParameter (parameter<juce::AudioParameterChoice> (apvts, ids::peakHold))
    , clipParameter (parameter<juce::AudioParameterChoice> (apvts, ids::clip))
{
    butterflyEngine.setShiftIntervalMs (butterflyShiftMs);
    butterflyEngine.setFadeTimeMs (butterflyFadeMs);
    butterflyEngine.setTailFalloff (butterflyTailFalloff);
    applyParameters();
}

AppProcessor::~AppProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout AppProcessor::createParameterLayout()
{
    using juce::ParameterID;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<juce::AudioParameterChoice> (ParameterID { ids::mode, parameterVersion },
                                                              "Mode",
                                                              juce::StringArray { "Audio Meter", "DAW Meter" },
                                                              0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (ParameterID { ids::meterStyle, parameterVersion },
                                                              "Meter Style",
                                                              juce::StringArray { "Left", "Center", "Right", "Wide", "Butterfly", "Strips" },
                                                              1));
    layout.add (std::make_unique<juce::AudioParameterBool> (ParameterID { ids::monoSum, parameterVersion },
                                                            "Mono Sum",
                                                            false));
    layout.add (std::make_unique<juce::AudioParameterChoice> (ParameterID { ids::orientation, parameterVersion },
                                                              "Orientation",
                                                              juce::StringArray { "Bottom to Top", "Top to Bottom", "Left to Right", "Right to Left" },
                                                              0));
    layout.add (std::make_unique<juce::AudioParameterFloat> (ParameterID { ids::boostDb, parameterVersion },
                                                             "Boost (dB)",
                                                             juce::NormalisableRange<float> (0.0f, 48.0f, 0.5f, 1.0f),
                                                             0.0f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (ParameterID { ids::sensitivity, parameterVersion },
                                                             "Bounce",
                                                             juce::NormalisableRange<float> (80.0f, 175.0f, 1.0f, 1.0f),
                                                             100.0f));
    layout.add (std::make_unique<juce::AudioParameterChoice> (ParameterID { ids::peakHold, parameterVersion },
                                                              "Peak Hold",
                                                              juce::StringArray { "Off", "1 s", "3 s", "Until cleared" },
                                                              0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (ParameterID { ids::clip, parameterVersion },
                                                              "Clip",
                                                              juce::StringArray { "Live", "Latch" },
                                                              0));
    return layout;
}

//==============================================================================
Mode AppProcessor::getMode() const noexcept
{
    return choiceOf<Mode> (modeParameter);
}

MeterStyle AppProcessor::getMeterStyle() const noexcept
{
    return choiceOf<MeterStyle> (styleParameter);
}

Orientation AppProcessor::getOrientation() const noexcept
{
    return choiceOf<Orientation> (orientationParameter);
}

PeakHold AppProcessor::getPeakHold() const noexcept
{
    return choiceOf<PeakHold> (peakHoldParameter);
}

float AppProcessor::getPeakHoldSeconds() const noexcept
{
    return holdSecondsFor (getPeakHold());
}

ClipMode AppProcessor::getClipMode() const noexcept
{
    return choiceOf<ClipMode> (clipParameter);
}

void AppProcessor::resetMeter (int uprightColumn) noexcept
{
    // The style the user sees: a press always means the meter shown under it.
    meterEngine.resetMeter (channelInColumn (getMeterStyle(), uprightColumn));
}

void AppProcessor::resetAllMeters() noexcept
{
    meterEngine.resetAllMeters();
}

MeterEngine::Settings AppProcessor::meterSettingsFromParameters() const noexcept
{
    MeterEngine::Settings settings;
    settings.sampleRate = preparedSampleRate;
    settings.minDb = meterTopDb - (44.0f + (-(sensitivityParameter.get() - 80.0f)) * 0.43f);
    settings.maxDb = meterTopDb;
    settings.peakHoldSeconds = getPeakHoldSeconds();
    settings.releaseMs = releaseMs;
    settings.latchClip = getClipMode() == ClipMode::latch;
    return settings;
}

// The meter gets its settings whole whenever one of them changed, from the prepare step or from a
// parameter, so the fall a user sees never depends on which of the two came last.
void AppProcessor::applyParameters() noexcept
{
    const auto settings = meterSettingsFromParameters();
    const auto style = getMeterStyle();

    // The history belongs to the butterfly picture: entering or leaving it starts afresh.
    if ((style == MeterStyle::butterfly) != (appliedStyle == MeterStyle::butterfly))
        butterflyEngine.reset();

    appliedStyle = style;

    if (settings == appliedSettings)
        return;

    meterEngine.applySettings (settings);
    appliedSettings = settings;
}

//==============================================================================
const juce::String AppProcessor::getName() const
{
    return "Glowstack: Launchpad Mini MK3";
}

void AppProcessor::prepareToPlay (double sampleRate, int)
{
    preparedSampleRate = sampleRate;
    applyParameters();
}

void AppProcessor::releaseResources() {}

void AppProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    deliveredBlocks.fetch_add (1, std::memory_order_relaxed);
    meterBlock (buffer, midi);
}

void AppProcessor::processSilence (int numSamples)
{
    if (numSamples <= 0 || getSampleRate() <= 0.0)
        return;

    const juce::ScopedLock lock (getCallbackLock());
    // As many channels as the device delivered, so that a mono meter falls as a mono meter.
    silence.setSize (std::clamp (getTotalNumInputChannels(), 1, MeterEngine::maxChannels), numSamples, false, false, true);
    silence.clear();
    juce::MidiBuffer midi;
    meterBlock (silence, midi);
}

void AppProcessor::meterBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    // The player sends what is left here straight to the default MIDI output; the LED messages
    // leave only through the LED output, in the scheduler's pace.
    midi.clear();

    if (dawMode.load (std::memory_order_relaxed))
    {
        buffer.clear();
        return;
    }

    applyParameters();
    meterEngine.applyResetRequests();

    const auto numChannels = std::min (buffer.getNumChannels(), maxMeteredChannels (appliedStyle));
    const auto numSamples = buffer.getNumSamples();
    forgetChannelsFrom (numChannels);

    const auto mono = prepareInput (buffer, numChannels, numSamples);
    meterEngine.processBlock (buffer.getArrayOfReadPointers(), numChannels, numSamples);
    buffer.clear();

    if (appliedStyle == MeterStyle::butterfly)
        butterflyEngine.processBlock (meterEngine, getSampleRate(), numSamples);

    if (ledOutput.isFrameDue (getSampleRate(), numSamples))
        paintFrame (numChannels, mono);
}

// A channel that is no longer metered (the device delivers fewer, or the style shows fewer) starts
// from silence when it comes back, rather than from a level, peak or clip long stale.
void AppProcessor::forgetChannelsFrom (int numChannels) noexcept
{
    for (int channel = numChannels; channel < meteredChannels; ++channel)
        meterEngine.resetChannel (channel);

    meteredChannels = numChannels;
}

// Boosts the input and sums it to mono when asked; true when the meters show one signal (one
// channel, or two summed).
bool AppProcessor::prepareInput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) const noexcept
{
    applyBoost (buffer, numChannels, numSamples);
    // Each strip is an input of its own: summing them would hide what each one does.
    const auto summed = appliedStyle != MeterStyle::strips && applyMonoSum (buffer, numChannels, numSamples);
    return numChannels < 2 || summed;
}

void AppProcessor::applyBoost (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) const noexcept
{
    const auto boostDb = boostParameter.get();

    if (! (boostDb > 0.0f))
        return;

    const auto gain = std::pow (10.0f, boostDb / 20.0f);

    for (int channel = 0; channel < numChannels; ++channel)
        buffer.applyGain (channel, 0, numSamples, gain);
}

bool AppProcessor::applyMonoSum (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) const noexcept
{
    const auto on = monoSumParameter.get();

    if (on && numChannels == 2)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
            left[i] = right[i] = (left[i] + right[i]) * 0.5f;
    }

    return on;
}

// The picture is built once, upright: the preview shows that very picture, and the pads get it
// turned by the orientation.
void AppProcessor::paintFrame (int numChannels, bool mono)
{
    const auto upright = buildAudioPicture (meterEngine,
                                            butterflyEngine,
                                            { appliedStyle, Orientation::bottomToTop, numChannels, mono });
    picture.publish (upright);
    ledOutput.showFrame (turned (upright, getOrientation()));
}

//==============================================================================
double AppProcessor::getTailLengthSeconds() const { return 0.0; }
bool AppProcessor::acceptsMidi() const { return false; }
bool AppProcessor::producesMidi() const { return true; }
bool AppProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* AppProcessor::createEditor()
{
    return new AppEditor (*this, editorContext != nullptr ? *editorContext : EditorContext {});
}

bool AppProcessor::hasEditor() const { return true; }

int AppProcessor::getNumPrograms() { return 1; }
int AppProcessor::getCurrentProgram() { return 0; }
void AppProcessor::setCurrentProgram (int) {}
const juce::String AppProcessor::getProgramName (int) { return {}; }
void AppProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void AppProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void AppProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = StateSanitiser::forParameters (apvts) (data, sizeInBytes);

    if (state.isValid())
        apvts.replaceState (state);
}

// Any input of one to eight channels, whatever its speaker layout: the meter knows only channel
// numbers. More channels are refused, and the input keeps its layout.
bool AppProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    if (input.size() > MeterEngine::maxChannels)
        return false;

    // The output is always silent. Up to stereo it stays what it always was: the input's own set,
    // or none. A wider input takes any output: interfaces with eight inputs often have fewer
    // outputs, and JUCE 8's player falls back to stereo for a device layout refused here, which
    // would leave six of the eight strips dark.
    if (input.size() > 2)
        return true;

    return output == input || output.isDisabled();
}

//==============================================================================
void AppProcessor::setDawMode (bool enabled) noexcept
{
    dawMode.store (enabled);
}

} // namespace glow

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new glow::AppProcessor();
}
