// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/MidiPorts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace glow
{
/** A section label over a selector of MIDI devices: "(None)" (id 1), then the listed devices in
    order (the device at index k has id k + 2). The list is rebuilt only when the names of the
    listed devices change, and neither a rebuild nor a new selection fires the choice. Used for
    the Launchpad and for the DAW port. Message thread. */
class DevicePicker : public juce::Component
{
public:
    static constexpr int labelHeight = 14;
    static constexpr int labelGap = 4;
    static constexpr int boxHeight = 28;
    static constexpr int preferredHeight = labelHeight + labelGap + boxHeight;

    static constexpr int noneId = 1;
    static constexpr int firstDeviceId = 2;

    explicit DevicePicker (const juce::String& title);

    /** Rebuilds the list when the device names changed since the last rebuild (a box never built
        is built even for an empty list, so that it offers "(None)"), and selects the last device
        that `isChosen` accepts, or "(None)", whether the list was rebuilt or not. */
    void refresh (const juce::Array<MidiPortInfo>& devices, const std::function<bool (const MidiPortInfo&)>& isChosen);

    /** The index of the chosen device in a list of the given size; -1 for "(None)" or an index the
        list no longer has. */
    int getChosenIndex (int listSize) const;
    bool isNoneChosen() const { return box.getSelectedId() == noneId; }

    /** Called when the user picks an item. */
    std::function<void()> onChoose;

    juce::Label& getLabel() noexcept { return label; }
    juce::ComboBox& getBox() noexcept { return box; }

    void resized() override;

private:
    juce::Label label;
    juce::ComboBox box;
    juce::StringArray lastNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DevicePicker)
};
} // namespace glow
