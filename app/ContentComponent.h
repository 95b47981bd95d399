// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace glow
{

// The main window's content: the processor's editor at its own size, or an empty panel of
// 440 x 240 when there is no processor or it has no editor. The editor is handed back to the
// processor before it goes. Message thread; the processor outlives the component.
class ContentComponent : public juce::Component
{
public:
    static constexpr int noEditorWidth = 440;
    static constexpr int noEditorHeight = 240;

    explicit ContentComponent (juce::AudioProcessor* processor);
    ~ContentComponent() override;

    void resized() override;

private:
    juce::AudioProcessor* processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentComponent)
};

} // namespace glow
