// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever a ".settings" file hands back as the processor's saved state, then a few blocks of
// audio. Each input is tried twice: as the state block it is, and as the XML text of a block
// behind a correct header, so that mutations reach the XML parser and the state sanitising rather
// than dying at the header check.
//
// Property: nothing crashes or trips a sanitizer, and every parameter stays a finite value inside
// its range (a whole index for a choice or a switch), also after processing.
#include "fuzz/ProcessorChecks.h"

#include <cmath>

namespace
{
using glow::fuzz::requireParametersInRange;
using glow::fuzz::requireTypedReadersAgree;

juce::MemoryBlock asStateBlock (const std::uint8_t* xmlText, std::size_t size)
{
    // The framework's binary form: a magic number, the text's length, the text and a zero.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) size);
    out.write (xmlText, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}

void processSomeBlocks (glow::AppProcessor& processor)
{
    constexpr int blockSize = 512;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, 0.5f * std::sin (0.05f * (float) (block * blockSize + i)));

        processor.processBlock (buffer, midi);
        glow::fuzz::requireSilentBlock (buffer, midi);
        requireParametersInRange (processor);
        requireTypedReadersAgree (processor);
    }

    glow::fuzz::drainAndCheck (processor);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The parameter tree needs the message manager, as in the application. It is never shut down:
    // at exit the framework's singletons are already gone by the time a static initialiser's
    // destructor would delete them a second time.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    glow::AppProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    processor.setStateInformation (data, (int) size);
    requireParametersInRange (processor);
    requireTypedReadersAgree (processor);

    const auto block = asStateBlock (data, size);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    requireParametersInRange (processor);
    requireTypedReadersAgree (processor);

    processSomeBlocks (processor);
    return 0;
}
