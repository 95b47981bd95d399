// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AppEditor.h"

#include "device/LaunchpadProtocol.h"
#include "device/MidiPorts.h"
#include "processor/AppProcessor.h"
#include "theme/TextHelpers.h"
#include "theme/Theme.h"
#include "ui/HelpPanel.h"

#include <algorithm>

namespace glow
{
namespace
{
    // Builds the editor's window and keeps it in step with the processor, the MIDI ports and the
    // saved settings. Clicks go to the choose methods, which write to a parameter, the ports or
    // the settings; parameter changes come back through attachments. Everything else is polled:
    // onFrame decides when a refresh is due, and refresh updates the visible controls, the port
    // lists and the pad preview. The mode decides which controls show and where they lie, so a
    // change of mode also runs the layout again.
    constexpr float knobSize = 96.0f;

    // Sidebar geometry.
    constexpr int sidebarTop = 37;
    constexpr int sidebarInset = 14;
    // Shared with DevicePicker, so that the style and boost sections keep the same measures as the
    // pickers above them.
    constexpr int pickerLabelHeight = DevicePicker::labelHeight;
    constexpr int pickerLabelGap = DevicePicker::labelGap;
    constexpr int controlHeight = DevicePicker::boxHeight;
    constexpr int monoButtonWidth = 100;
    constexpr int monoButtonHeight = 40;

    // Picker geometry.
    constexpr int contentInset = 16;
    constexpr int pickerMarginX = 60;
    constexpr int pickerMarginY = 40;
    // Without ports the list is empty, so the Launchpad picker can be refreshed all the same.
    juce::Array<MidiPortInfo> outputsOf (const MidiPorts* ports)
    {
        return ports != nullptr ? ports->getAvailableOutputs() : juce::Array<MidiPortInfo> {};
    }

    // The DAW port choices: the application's own port first, where the platform can make one,
    // then every input the platform lists.
    juce::Array<MidiPortInfo> dawPortsOf (const MidiPorts* ports)
    {
        if (ports == nullptr)
            return {};

        auto choices = ports->getAvailableInputs();

        // The own port moves every input down by one place, so an index from the picker fits only
        // a list built by this function. chooseDawPort builds it the same way.
        if (ports->canCreatePorts())
            choices.insert (0, { MidiPorts::ownPortName, {} });

        return choices;
    }

} // namespace

//==============================================================================
AppEditor::AppEditor (AppProcessor& p, EditorContext editorContext)
    : juce::AudioProcessorEditor (p)
    , processor (p)
    , context (std::move (editorContext))
    , launchpadPicker ("Launchpad")
    , audioTab (lookAndFeel, "Audio meter", theme::c (theme::accent))
    , dawTab (lookAndFeel, "MCU meter", theme::c (theme::ink))
    , styleBox (p.getStyleParameter())
    , boostKnob (lookAndFeel, knobSize, {}, "dB")
    , monoButton (lookAndFeel)
    , dawPortPicker ("Virtual MIDI Port")
    , warnings (lookAndFeel)
    , meterOptions (lookAndFeel, p.getPeakHoldParameter(), p.getClipParameter())
    , modeAttachment (p.getModeParameter(), [this] (float)
                      { showActiveTab(); })
    , orientationAttachment (p.getOrientationParameter(), [this] (float)
                             { orientationPicker.setOrientation (processor.getOrientation()); })
{
    setLookAndFeel (&lookAndFeel);
    // JUCE calls resized() from here, before the parts are added as children. They can take their
    // bounds already, and updateControlVisibility lays them out again when the mode or style
    // changes.
    setSize (defaultWidth, defaultHeight);
    setInterceptsMouseClicks (true, true);

    // In this order: the picker and the preview are drawn first, under everything else.
    addPictureParts();
    addPickersAndTabs();
    addAudioControls();
    addAndMakeVisible (meterOptions);
    nameParts();
    // An attachment calls back only when its parameter changes, so the tabs need this first call
    // to show the mode in force.
    modeAttachment.sendInitialUpdate();
}

void AppEditor::addPictureParts()
{
    // Turns the picker to the current orientation, which the attachment would otherwise report
    // only at its next change.
    orientationAttachment.sendInitialUpdate();
    orientationPicker.onChoose = [this] (Orientation orientation)
    { chooseOrientation (orientation); };
    addAndMakeVisible (orientationPicker);
    preview.showPads (currentPads());
    // Without a resetMeter callback onColumnPress stays empty, which updateControlVisibility reads
    // as a picture that cannot be pressed.
    if (context.resetMeter)
        preview.onColumnPress = [this] (int column)
        { context.resetMeter (column); };
    addAndMakeVisible (preview);
    warnings.onMoreHelp = [this]
    { openHelpDialog(); };
    // Added hidden; updateControlVisibility shows it in DAW mode.
    addChildComponent (warnings);
}

void AppEditor::addPickersAndTabs()
{
    // Filled before onChoose is set, so this first fill cannot count as a choice by the user. The
    // DAW port list below follows the same order.
    refreshLaunchpadList();
    launchpadPicker.onChoose = [this]
    { chooseLaunchpad(); };
    addAndMakeVisible (launchpadPicker);

    audioTab.onClick = [this]
    { chooseMode (Mode::audio); };
    dawTab.onClick = [this]
    { chooseMode (Mode::daw); };
    addAndMakeVisible (audioTab);
    addAndMakeVisible (dawTab);

    refreshDawPortList();
    dawPortPicker.onChoose = [this]
    { chooseDawPort(); };
    addAndMakeVisible (dawPortPicker);
}

// The style box, the boost knob and the mono button follow their parameters through attachments.
void AppEditor::addAudioControls()
{
    LookAndFeel_Tarnwell::styleSectionLabel (styleLabel, "Style");
    addAndMakeVisible (styleLabel);
    addAndMakeVisible (styleBox);

    LookAndFeel_Tarnwell::styleSectionLabel (boostLabel, "Boost");
    addAndMakeVisible (boostLabel);
    addAndMakeVisible (boostKnob);
    // The slider attachment sets the knob to the parameter's value as it is made, so no separate
    // first update is needed.
    boostAttachment = std::make_unique<juce::SliderParameterAttachment> (processor.getBoostParameter(), boostKnob);

    settingsButton.setButtonText ("Audio Settings...");
    settingsButton.onClick = [this]
    {
        // Tested at each click, so without a callback the button does nothing.
        if (context.showAudioSettings)
            context.showAudioSettings();
    };
    addAndMakeVisible (settingsButton);

    monoButton.setButtonText ("Mono Sum");
    // The attachment reads the button's toggle state on a click. If clicks did not flip it, they
    // would never change the parameter.
    monoButton.setClickingTogglesState (true);
    addAndMakeVisible (monoButton);
    monoAttachment = std::make_unique<juce::ButtonParameterAttachment> (processor.getMonoSumParameter(), monoButton);
}

// Each part is found by its id (by tests, and by anyone inspecting the component tree).
void AppEditor::nameParts()
{
    const std::pair<juce::Component*, const char*> ids[] = {
        { &audioTab, "audioTab" },
        { &dawTab, "dawTab" },
        { &launchpadPicker.getLabel(), "launchpadLabel" },
        { &launchpadPicker.getBox(), "launchpadBox" },
        { &dawPortPicker.getLabel(), "dawPortLabel" },
        { &dawPortPicker.getBox(), "dawPortBox" },
        { &styleLabel, "styleLabel" },
        { &styleBox, "styleBox" },
        { &boostLabel, "boostLabel" },
        { &boostKnob, "boostKnob" },
        { &monoButton, "monoButton" },
        { &settingsButton, "settingsButton" },
        { &meterOptions, "meterOptions" },
    };
    for (const auto& [component, id] : ids)
        component->setComponentID (id);
}

AppEditor::~AppEditor()
{
    // The base component outlives this class's members, and JUCE expects no component to point at
    // a look and feel that is being destroyed.
    setLookAndFeel (nullptr);
}

//==============================================================================
void AppEditor::refreshLaunchpadList()
{
    const auto* ports = context.midiPorts;
    const auto current = ports != nullptr ? ports->getLaunchpadIdentifier() : juce::String();
    // The current device is recognised by its identifier, the value that chooseLaunchpad hands to
    // the ports.
    launchpadPicker.refresh (outputsOf (ports), [&current] (const MidiPortInfo& device)
                             { return device.identifier == current; });
}

void AppEditor::refreshDawPortList()
{
    const auto* settings = context.dawSettings;
    const auto saved = settings != nullptr ? settings->getValue (settingsKeys::dawPortName, {}) : juce::String();
    // Matched by name, since the name is what chooseDawPort saves. Without settings, or after a
    // choice of none, saved is empty.
    dawPortPicker.refresh (dawPortsOf (context.midiPorts), [&saved] (const MidiPortInfo& device)
                           { return device.name == saved; });
}

void AppEditor::chooseLaunchpad()
{
    auto* ports = context.midiPorts;
    if (ports == nullptr)
        return;

    if (launchpadPicker.isNoneChosen())
    {
        // An empty identifier stands for no Launchpad.
        ports->chooseLaunchpad ({});
        return;
    }

    // The list may have changed since the box was built: an index that no longer exists is ignored.
    const auto devices = ports->getAvailableOutputs();
    const int k = launchpadPicker.getChosenIndex (devices.size());
    if (k >= 0)
        ports->chooseLaunchpad (devices.getReference (k).identifier);
}

void AppEditor::chooseDawPort()
{
    auto* settings = context.dawSettings;
    if (settings == nullptr)
        return;

    if (dawPortPicker.isNoneChosen())
    {
        settings->setValue (settingsKeys::dawPortName, juce::String());
    }
    else
    {
        // Built afresh and in the same order as for the picker, own port first, so that the index
        // means the same entry.
        const auto devices = dawPortsOf (context.midiPorts);
        const int k = dawPortPicker.getChosenIndex (devices.size());
        // If the chosen entry has gone in the meantime, the saved name stays as it was.
        if (k >= 0)
            settings->setValue (settingsKeys::dawPortName, devices.getReference (k).name);
    }

    settings->saveIfNeeded();
}

// A click shows at once, whatever the refresh rate, and what follows it (the other mode's picture)
// at the full rate.
void AppEditor::chooseMode (Mode mode)
{
    // The change reaches the host as one complete gesture, and the attachment's callback lights
    // the right tab. The refresh after it swaps the controls and the picture.
    modeAttachment.setValueAsCompleteGesture ((float) mode);
    refresh();
    pace.follow (true);
}

void AppEditor::chooseOrientation (Orientation orientation)
{
    // The picker is not turned here: the new value comes back through the attachment's callback,
    // just as a change made by the host does.
    orientationAttachment.setValueAsCompleteGesture ((float) orientation);
}

//==============================================================================
void AppEditor::showActiveTab()
{
    const auto mode = processor.getMode();
    audioTab.setActive (mode == Mode::audio);
    dawTab.setActive (mode == Mode::daw);
}

// Brings the controls in line with the mode and style, and returns whether either had changed
// since the last call.
bool AppEditor::updateControlVisibility()
{
    const auto mode = processor.getMode();
    const auto style = processor.getMeterStyle();

    // refresh calls this on every run. Without the early return each run would lay out and repaint
    // the whole editor, and report a change that tells pace the picture is moving.
    if (mode == lastMode && style == lastStyle)
        return false;

    lastMode = mode;
    lastStyle = style;
    const bool audio = (mode == Mode::audio);

    for (auto* control : std::initializer_list<juce::Component*> { &styleBox, &styleLabel, &boostKnob, &boostLabel, &settingsButton, &monoButton })
        control->setVisible (audio);

    dawPortPicker.setVisible (! audio);
    warnings.setVisible (! audio);

    // The strips meter every channel on its own: there is no sum to take.
    monoButton.setEnabled (style != MeterStyle::strips);

    // The butterfly keeps no peak and no clip: a press on its picture has nothing to clear.
    const bool pressResets = preview.onColumnPress != nullptr && ! (audio && style == MeterStyle::butterfly);
    preview.setMouseCursor (pressResets ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    styleActiveLabels (audio);
    // The window's size is unchanged, so JUCE would not call this itself, yet the sidebar holds
    // other parts in the other mode.
    resized();
    repaint();

    // The picker that a mode shows is current when it appears.
    ticksUntilListRefresh = 0;
    return true;
}

// The Launchpad's label shows in both modes; the other labels are styled only in the mode that
// shows them.
void AppEditor::styleActiveLabels (bool audio)
{
    lookAndFeel.styleActiveLabel (launchpadPicker.getLabel());

    if (audio)
    {
        lookAndFeel.styleActiveLabel (styleLabel);
        lookAndFeel.styleActiveLabel (boostLabel);
    }
    else
    {
        lookAndFeel.styleActiveLabel (dawPortPicker.getLabel());
    }
}

//==============================================================================
void AppEditor::placeSection (juce::Rectangle<int>& side, juce::Label& label, juce::Component& control)
{
    // side is the caller's own rectangle and shrinks with each piece taken, so the next section
    // starts right below this one.
    label.setBounds (side.removeFromTop (pickerLabelHeight));
    side.removeFromTop (pickerLabelGap);
    control.setBounds (side.removeFromTop (controlHeight));
}

// The meter options take the bottom rows; the panel above them is laid out as it would be alone.
void AppEditor::resized()
{
    const auto panel = getLocalBounds().withTrimmedBottom (MeterOptions::preferredHeight);
    // What the panel leaves free at the bottom, over the full width of the window.
    meterOptions.setBounds (getLocalBounds().withTop (panel.getBottom()));

    auto top = panel.withHeight (topBarHeight);
    top.removeFromLeft (sidebarWidth);
    // The DAW tab takes what remains, so an odd width loses no pixel: 401 splits into 200 and 201.
    // paintOverChildren computes its divider with the same halving.
    audioTab.setBounds (top.removeFromLeft (top.getWidth() / 2));
    dawTab.setBounds (top);

    layOutPicture (panel);
    layOutSidebar (panel);
}

void AppEditor::layOutPicture (juce::Rectangle<int> panel)
{
    const auto content = panel.withTop (sidebarTop).withTrimmedLeft (sidebarWidth).reduced (contentInset);
    // Leaves a margin around the grid inside the orientation picker: a content area 400 wide gives
    // a grid of 400 - 2 * 60 = 280.
    const auto grid = content.reduced (pickerMarginX, pickerMarginY);
    // Eight pixels are one for each column or row of the grid. In a smaller window both parts are
    // hidden rather than squeezed.
    const bool previewFits = content.getWidth() >= 60 && grid.getWidth() >= 8 && grid.getHeight() >= 8;

    orientationPicker.setVisible (previewFits);
    preview.setVisible (previewFits);
    orientationPicker.setBounds (content);
    // The picker wants the grid in its own coordinates, so the position of its bounds is taken
    // off.
    orientationPicker.setGridArea (grid - content.getPosition());
    // Larger than the grid by the rim on every side, so the preview overlaps the picker's margin.
    preview.setBounds (grid.expanded (PadPreview::rim));
}

void AppEditor::layOutSidebar (juce::Rectangle<int> panel)
{
    auto side = panel.withTop (sidebarTop).withWidth (sidebarWidth).reduced (sidebarInset);
    launchpadPicker.setBounds (side.removeFromTop (DevicePicker::preferredHeight));

    // The layout reads the mode itself, so it is right only if resized() runs after each change of
    // mode.
    if (processor.getMode() == Mode::daw)
    {
        side.removeFromTop (8);
        dawPortPicker.setBounds (side.removeFromTop (DevicePicker::preferredHeight));
        side.removeFromTop (8);
        // The warnings get all the height left below the two pickers.
        warningsArea = side;
        warnings.setBounds (warningsArea);
        return;
    }

    warningsArea = {};
    side.removeFromTop (14);
    placeSection (side, styleLabel, styleBox);

    const int kh = boostKnob.getPreferredHeight();
    const int kw = boostKnob.getPreferredWidth();
    const int block = kh + pickerLabelHeight + pickerLabelGap + monoButtonHeight;
    // Centres the boost and mono block between the style box and the settings button, whose height
    // is held back here. With 300 pixels left, a button of 30 and a block of 200, the gap is (300
    // - 30 - 200) / 2 = 35. In a low window it never falls below 8.
    side.removeFromTop (std::max (8, (side.getHeight() - controlHeight - block) / 2));

    boostLabel.setBounds (side.removeFromTop (pickerLabelHeight));
    side.removeFromTop (pickerLabelGap);

    const auto knobRow = side.removeFromTop (kh);
    boostKnob.setBounds (knobRow.getCentreX() - kw / 2, knobRow.getY(), kw, kh);

    monoButton.setBounds (side.getX() + (side.getWidth() - monoButtonWidth) / 2, side.getY(), monoButtonWidth, monoButtonHeight);
    side.removeFromTop (monoButtonHeight);

    // Taken from the bottom, so the button stays at the sidebar's foot whatever the gap above the
    // knob.
    settingsButton.setBounds (side.removeFromBottom (controlHeight));
}

//==============================================================================
void AppEditor::onFrame()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    // Turns the time since the last frame into refreshes owed, so the rate does not depend on the
    // display's. If refreshHz were 30, a frame 50 ms after the last would add 1.5. The first frame
    // owes one refresh, and a long pause is capped at one second's worth, so it is not all made up
    // afterwards.
    refreshesOwed = lastFrameMs > 0.0 ? std::min (refreshesOwed + (now - lastFrameMs) * refreshHz / 1000.0, (double) refreshHz) : 1.0;
    lastFrameMs = now;

    // pace can ask for several owed refreshes before one run, which is how a resting picture costs
    // less.
    if (refreshesOwed < pace.getTicksPerRun())
        return;

    // Only whole refreshes are spent and the fraction stays for later frames: of 2.5 owed, 2 are
    // passed on and 0.5 remains. Dropping it would slow the average rate.
    const auto elapsed = (int) refreshesOwed;
    refreshesOwed -= elapsed;
    // The result of refresh sets the pace of the next runs.
    pace.follow (refresh (elapsed), elapsed);
}

// Returns whether anything changed. In the closing test showPads stands before changed, because
// the other order would skip drawing the pads whenever a control had changed.
bool AppEditor::refresh (int elapsedRefreshes)
{
    // Nothing here asks whether the window is minimised: on X11 that is a round trip, and JUCE 7's
    // event loop misses an event that a round trip reads into Xlib's queue until the next one
    // arrives (a click or a close could wait for the pointer to move). A minimised window costs
    // little anyway: only what changed is painted.
    auto changed = updateControlVisibility();

    // Counts the refreshes that passed, not the runs, so the lists keep their interval when pace
    // skips some. updateControlVisibility may just have set the count to 0; it then falls below 0
    // and the lists are read in this same call, which is why it runs first.
    ticksUntilListRefresh -= std::max (1, elapsedRefreshes);

    if (ticksUntilListRefresh <= 0)
    {
        ticksUntilListRefresh = listRefreshTicks;
        refreshLaunchpadList();

        // The DAW port picker is hidden in audio mode, so its list can wait.
        if (processor.getMode() == Mode::daw)
            refreshDawPortList();
    }

    // Each part repaints what changed in it; nothing else is painted again.
    return preview.showPads (currentPads()) || changed;
}

//==============================================================================
void AppEditor::paint (juce::Graphics& g)
{
    g.fillAll (theme::c (theme::paper));
    drawBrand (g, { 0, 0, sidebarWidth, topBarHeight });

    // The sidebar's rule ends on the meter options' rule.
    g.setColour (theme::c (theme::rule));
    // The height is held at 0 when a very low window puts the options above the sidebar's top.
    g.fillRect (sidebarWidth, sidebarTop, 1, std::max (0, meterOptions.getY() - sidebarTop));
}

// These rules run along and across the tabs, which are children and are painted after paint(), so
// they are drawn here to stay on top.
void AppEditor::paintOverChildren (juce::Graphics& g)
{
    const int w = getWidth();
    g.setColour (theme::c (theme::rule));
    g.fillRect ((w - sidebarWidth) / 2 + sidebarWidth, 0, 1, topBarHeight);

    if (audioTab.isActive())
        g.fillRect (sidebarWidth, 0, 1, topBarHeight);

    const auto active = (audioTab.isActive() ? audioTab : dawTab).getBounds();
    // The rule under the top bar is drawn in two pieces that leave out the active tab's width, so
    // that tab opens into the panel below it.
    g.fillRect (0, topBarHeight, active.getX(), 1);
    g.fillRect (active.getRight(), topBarHeight, w - active.getRight(), 1);
}

void AppEditor::drawBrand (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto font = lookAndFeel.monoFont (24.0f, 400).withExtraKerningFactor (0.02f);
    g.setFont (font);

    const juce::String slash ("\\");
    const juce::String name ("Glowstack");
    const float sw = stringWidth (font, slash);
    const float nw = stringWidth (font, name);
    // Centres slash, 2 pixel gap and name as one piece: in an area 200 wide, with widths of 10 and
    // 108, the text starts at (200 - 120) / 2 = 40.
    const float x0 = ((float) area.getWidth() - (sw + 2.0f + nw)) * 0.5f + (float) area.getX();
    const auto y = (float) area.getY();
    const auto h = (float) area.getHeight();

    g.setColour (theme::c (theme::accent));
    g.drawText (slash, juce::Rectangle<float> (x0, y, sw + 1.0f, h), juce::Justification::centredLeft, false);

    g.setColour (theme::c (theme::ink));
    // The box is a little wider than the measured text, as it is for the slash, so rounding does
    // not cut off the last letter.
    g.drawText (name, juce::Rectangle<float> (x0 + sw + 2.0f, y, nw + 4.0f, h), juce::Justification::centredLeft, false);
}

// The picture for the preview in the current mode; in DAW mode without a dawPicture callback it is
// a default grid.
Grid8x8 AppEditor::currentPads() const
{
    if (processor.getMode() == Mode::daw)
        return context.dawPicture ? context.dawPicture() : Grid8x8 {};

    // The very picture the processor painted on the pads, before its orientation turn.
    return processor.getPicture();
}

juce::Rectangle<float> AppEditor::getMoreHelpRect() const noexcept
{
    if (! warnings.isVisible())
        return {};

    // warnings gives the rectangle in its own coordinates; adding its position turns it into the
    // editor's.
    return warnings.getMoreHelpRect() + warnings.getPosition().toFloat();
}

juce::Rectangle<float> AppEditor::getArrowHitRect (int edge) const noexcept
{
    // Moved from the picker's coordinates to the editor's, like the help link above.
    return orientationPicker.getArrowHitRect (edge) + orientationPicker.getPosition().toFloat();
}

//==============================================================================
void AppEditor::setUpHelpDialog (juce::DialogWindow::LaunchOptions& options)
{
    // setOwned takes over the raw pointer that release gives up, so the dialog deletes the panel.
    options.content.setOwned (std::make_unique<HelpPanel> (lookAndFeel, context.logFile).release());
    options.dialogTitle = "Setup Guide";
    options.dialogBackgroundColour = theme::c (theme::paper);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.componentToCentreAround = nullptr;
}

void AppEditor::openHelpDialog()
{
    juce::DialogWindow::LaunchOptions options;
    setUpHelpDialog (options);
    // Returns at once; the dialog runs on by itself and is deleted when dismissed, so nothing is
    // kept here.
    options.launchAsync();
}
} // namespace glow
