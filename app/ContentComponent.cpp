// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ContentComponent.h"

#include "ui/AppEditor.h"

namespace glow
{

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
    if (editor != nullptr && processor != nullptr)
        processor->editorBeingDeleted (editor.get());

    editor.reset();
}

void ContentComponent::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());
}

void ContentComponent::refreshEditor()
{
    if (auto* appEditor = dynamic_cast<AppEditor*> (editor.get()))
        appEditor->refresh();
}

} // namespace glow
