// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/ChoiceBox.h"
#include "controls/Knob.h"
#include "controls/ModeTab.h"
#include "controls/MonoButton.h"
#include "controls/OrientationPicker.h"
#include "controls/PadPreview.h"
#include "device/IdleRate.h"
#include "device/LaunchpadProtocol.h"
#include "device/Orientation.h"
#include "engines/MeterLayout.h"
#include "processor/ParameterIds.h"
#include "theme/LookAndFeel_Tarnwell.h"
#include "ui/DawWarnings.h"
#include "ui/DevicePicker.h"
#include "ui/EditorContext.h"
#include "ui/MeterOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace glow
{
class AppProcessor;

/** The one panel of the window: a top bar with the word mark and the two mode tabs, a sidebar
    with the Launchpad picker and either the audio controls or the DAW port picker with the
    warnings block, the orientation picker around a live preview of the pads, and along the bottom
    the meter options that both modes share (peak hold and clip). A press on a column of the
    preview clears that column's meter, as a press of one of its pads does. The editor
    paints the paper, the word mark and the rules, and lays out its children, which draw
    themselves.

    It reaches the parameters and the audio picture through the processor. Every control that
    sets a parameter goes through an attachment on the typed parameter, so that the host sees
    each click or drag as one gesture, and shows the parameter's value whoever set it. The rest it
    reaches through its context: the Launchpad and the DAW port lists through the MIDI port layer
    (the Launchpad is chosen there; the window hears of it through the port layer's change
    broadcast), the DAW port choice through the DAW settings file under
    settingsKeys::dawPortName, the DAW picture, the audio settings dialog and the log file the
    Setup Guide names. Its refresh, on the window's frames (see refreshHz), follows the mode and
    the style (visibility, layout), refreshes the device lists when the set of names changed, and
    hands the preview its pads. Only what changed is painted again: each child repaints its own
    changes, and the whole panel is repainted only when the mode or the style changes. Mouse
    events go to the children, which act on them themselves.

    Message thread only. The processor and what the context points to outlive the editor.
*/
class AppEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int defaultWidth = 640;
    static constexpr int defaultHeight = 445 + MeterOptions::preferredHeight;
    static constexpr int topBarHeight = 36;
    static constexpr int sidebarWidth = 192;

    /** How often the editor calls refresh() on its window's frames (the display's refresh, which
        JUCE runs for every window anyway) while anything it shows changes; after a second without
        a change, idleRefreshHz times a second until a change shows. */
    static constexpr int refreshHz = 60;
    static constexpr int idleRefreshHz = 10;

    /** The device lists are refreshed every this many refreshes (once a second; listing the
        devices asks the system each time), and at once when the mode changes. */
    static constexpr int listRefreshTicks = 60;

    AppEditor (AppProcessor& processor, EditorContext context);
    ~AppEditor() override;

    /** Rebuild a device selector when the names of the listed devices changed; the selection is
        set without notification, so a rebuild never changes the choice. */
    void refreshLaunchpadList();
    void refreshDawPortList();

    /** Shows the controls of the current mode, restyles its section labels, enables the mono sum
        where it applies (every style but Strips), sets the preview's pointer where a press clears
        a meter and lays the panel out again; does nothing, and answers false, while neither mode
        nor style changed since the last call. */
    bool updateControlVisibility();

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    /** Follows the parameters and the pictures; elapsedRefreshes is the refreshes' time it stands
        for (more than one while idling), which keeps the device lists' pace. True when anything
        shown changed. */
    bool refresh (int elapsedRefreshes = 1);

    bool isIdling() const noexcept { return pace.isIdling(); }

    /** Where the warnings block is painted; empty in Audio mode. */
    juce::Rectangle<int> getWarningsArea() const noexcept { return warningsArea; }

    /** The hit area of the "MORE HELP" link as last painted; empty in Audio mode. */
    juce::Rectangle<float> getMoreHelpRect() const noexcept;

    /** The hit area of an arrow cluster (edge 0..3) as last painted. */
    juce::Rectangle<float> getArrowHitRect (int edge) const noexcept;

    /** The pads the preview shows now, upright: the context's DAW picture in DAW mode, else the
        audio picture the processor last published. */
    Grid8x8 currentPads() const;

    /** Describes the "Setup Guide" dialog: a new HelpPanel made with this editor's look-and-feel,
        owned by the dialog, closed by Escape or its native close button, not resizable. */
    void setUpHelpDialog (juce::DialogWindow::LaunchOptions& options);

protected:
    /** Opens the Setup Guide as a modal dialog that deletes itself when closed; returns at once.
        Tests replace it so that no window opens. */
    virtual void openHelpDialog();

private:
    void addPictureParts();
    void addPickersAndTabs();
    void addAudioControls();
    void nameParts();

    void chooseLaunchpad();
    void chooseDawPort();
    void chooseMode (Mode mode);
    void chooseOrientation (Orientation orientation);
    void showActiveTab();
    void placeSection (juce::Rectangle<int>& side, juce::Label& label, juce::Component& control);
    void styleActiveLabels (bool audio);
    void layOutSidebar (juce::Rectangle<int> panel);
    void layOutPicture (juce::Rectangle<int> panel);

    void drawBrand (juce::Graphics&, juce::Rectangle<int> area);
    void onFrame();

    AppProcessor& processor;
    EditorContext context;
    LookAndFeel_Tarnwell lookAndFeel;

    DevicePicker launchpadPicker;
    ModeTab audioTab;
    ModeTab dawTab;
    juce::TextButton settingsButton;
    ChoiceBox styleBox;
    Knob boostKnob;
    juce::Label styleLabel;
    juce::Label boostLabel;
    MonoButton monoButton;

    std::unique_ptr<juce::SliderParameterAttachment> boostAttachment;
    std::unique_ptr<juce::ButtonParameterAttachment> monoAttachment;

    DevicePicker dawPortPicker;
    DawWarnings warnings;
    OrientationPicker orientationPicker;
    PadPreview preview;
    MeterOptions meterOptions;

    // The tabs and the orientation picker are the editor's own controls: these carry their clicks
    // to the parameters and the parameters' changes to them.
    juce::ParameterAttachment modeAttachment;
    juce::ParameterAttachment orientationAttachment;

    juce::Rectangle<int> warningsArea;

    std::optional<Mode> lastMode;
    std::optional<MeterStyle> lastStyle;
    int ticksUntilListRefresh = 0;
    IdleRate pace { refreshHz, idleRefreshHz, refreshHz };
    double lastFrameMs = 0.0;
    double refreshesOwed = 0.0; // the refreshes' time since the last refresh, not yet run
    juce::VBlankAttachment frames { this, [this]
                                    { onFrame(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppEditor)
};
} // namespace glow
