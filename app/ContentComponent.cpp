// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ContentComponent.h"

namespace glow
{

// Owns the processor's editor as its child and starts at the editor's size; from then on the
// editor follows this component's size.
ContentComponent::ContentComponent (juce::AudioProcessor* processorToShow)
    : processor (processorToShow)
{
    if (processor != nullptr)
        editor.reset (processor->createEditorIfNeeded());

    if (editor != nullptr)
    {
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
    }
    else
    {
        setSize (noEditorWidth, noEditorHeight);
    }
}

ContentComponent::~ContentComponent()
{
    // The processor is given the raw pointer, so this has to run before the reset below destroys
    // the editor.
    if (editor != nullptr && processor != nullptr)
        processor->editorBeingDeleted (editor.get());

    editor.reset();
}

void ContentComponent::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());
}

} // namespace glow
