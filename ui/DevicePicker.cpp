// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DevicePicker.h"

#include "theme/LookAndFeel_Tarnwell.h"

namespace glow
{
DevicePicker::DevicePicker (const juce::String& title)
{
    LookAndFeel_Tarnwell::styleSectionLabel (label, title);
    addAndMakeVisible (label);

    box.setJustificationType (juce::Justification::centred);
    box.onChange = [this]
    {
        if (onChoose != nullptr)
            onChoose();
    };
    addAndMakeVisible (box);
}

void DevicePicker::refresh (const juce::Array<MidiPortInfo>& devices, const std::function<bool (const MidiPortInfo&)>& isChosen)
{
    juce::StringArray names;
    int selected = noneId;

    for (int k = 0; k < devices.size(); ++k)
    {
        names.add (devices.getReference (k).name);

        if (isChosen (devices.getReference (k)))
            selected = k + firstDeviceId;
    }

    // The same names may now stand for another choice (the app chose the remembered device by its
    // name after the list was built): the box shows the device in use, not the one it was told of.
    if (names == lastNames && box.getNumItems() > 0)
    {
        if (box.getSelectedId() != selected)
            box.setSelectedId (selected, juce::dontSendNotification);

        return;
    }

    lastNames = std::move (names);

    box.clear (juce::dontSendNotification);
    box.addItem ("(None)", noneId);

    for (int k = 0; k < devices.size(); ++k)
        box.addItem (devices.getReference (k).name, k + firstDeviceId);

    box.setSelectedId (selected, juce::dontSendNotification);
}

int DevicePicker::getChosenIndex (int listSize) const
{
    const int k = box.getSelectedId() - firstDeviceId;
    return juce::isPositiveAndBelow (k, listSize) ? k : -1;
}

void DevicePicker::resized()
{
    auto area = getLocalBounds();
    label.setBounds (area.removeFromTop (labelHeight));
    area.removeFromTop (labelGap);
    box.setBounds (area.removeFromTop (boxHeight));
}
} // namespace glow
