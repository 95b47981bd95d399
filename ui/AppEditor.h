// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processor/ParameterIds.h"
#include "ui/Knob.h"
#include "ui/LookAndFeel_Tarnwell.h"
#include "ui/ModeTab.h"
#include "ui/MonoButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>

namespace glow
{
class AppProcessor;

/** The one panel of the window, 640 x 445: a top bar with the word mark and the two mode tabs, a
    192-pixel sidebar with the Launchpad selector and either the audio controls or the DAW port
    selector with the painted warnings, and the orientation picker around a live preview of the
    pads.

    It reaches the rest of the system only through the processor: parameters through its tree,
    the Launchpad and the DAW port lists through its MIDI port layer (the Launchpad is chosen
    there; the main window hears of it through the port layer's change broadcast), the DAW port
    choice through the ".mcu" settings under "mcuPortName", and the audio settings through
    showSettings(). A 60 Hz timer follows the parameters (tabs, visibility, layout), refreshes
    the device lists when the set of names changed and repaints the preview.

    Message thread only. The processor outlives the editor.
*/
class AppEditor : public juce::AudioProcessorEditor,
                  public juce::Timer
{
public:
    static constexpr int defaultWidth = 640;
    static constexpr int defaultHeight = 445;
    static constexpr int topBarHeight = 36;
    static constexpr int sidebarWidth = 192;

    /** Picker edges (0 top, 1 right, 2 bottom, 3 left) to values of the orientation parameter;
        drawing and clicking use the same table. */
    static constexpr std::array<int, 4> kEdgeToOrient { 0, 3, 1, 2 };

    explicit AppEditor (AppProcessor& processor);
    ~AppEditor() override;

    /** Rebuild a device selector when the names of the listed devices changed; the selection is
        set without notification, so a rebuild never changes the choice. */
    void refreshLaunchpadList();
    void refreshMcuPortList();

    /** Marks the tab of the current mode as the active one. */
    void syncRadioButtons();

    /** Shows the controls of the current mode, restyles its section labels and lays the panel
        out again; does nothing while neither mode nor style changed since the last call. */
    void updateControlVisibility();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    /** The 60 Hz refresh. */
    void timerCallback() override;

    /** Where the warnings block is painted; empty in Audio mode. */
    juce::Rectangle<int> getWarningsArea() const noexcept { return warningsArea; }

    /** The hit area of the "MORE HELP" link as last painted; empty in Audio mode. */
    juce::Rectangle<float> getMoreHelpRect() const noexcept { return moreHelpRect; }

    /** The hit area of an arrow cluster (edge 0..3) as last painted. */
    juce::Rectangle<float> getArrowHitRect (int edge) const noexcept { return arrowHitRects[(size_t) edge]; }

    /** Describes the "Setup Guide" dialog: a new HelpPanel made with this editor's look-and-feel,
        owned by the dialog, closed by Escape or its native close button, not resizable. */
    void setUpHelpDialog (juce::DialogWindow::LaunchOptions& options);

protected:
    /** Opens the Setup Guide as a modal dialog that deletes itself when closed; returns at once.
        Tests replace it so that no window opens. */
    virtual void openHelpDialog();

private:
    friend struct AppEditorTestAccess;

    int readInt (const char* parameterId) const;
    void setParameter (const char* parameterId, int value);

    void chooseLaunchpad();
    void chooseMcuPort();
    void placeSection (juce::Rectangle<int>& side, juce::Label& label, juce::Component& control);
    void styleActiveLabels (bool audio);

    void drawBrand (juce::Graphics&, juce::Rectangle<int> area);
    void drawWarnings (juce::Graphics&, juce::Rectangle<int> area);
    void drawArrowClusters (juce::Graphics&, juce::Rectangle<float> outer, juce::Rectangle<float> grid, int orientation);
    void drawMeterPreview (juce::Graphics&, juce::Rectangle<int> area);

    AppProcessor& processor;
    LookAndFeel_Tarnwell lookAndFeel;

    juce::ComboBox launchpadBox;
    juce::Label launchpadLabel;
    ModeTab audioTab;
    ModeTab mcuTab;
    juce::TextButton settingsButton;
    juce::ComboBox styleBox;
    Knob boostKnob;
    juce::Label styleLabel;
    juce::Label boostLabel;
    MonoButton monoButton;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> styleAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> boostAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> monoAttachment;

    juce::ComboBox mcuPortBox;
    juce::Label mcuPortLabel;

    juce::Rectangle<int> warningsArea;
    juce::Rectangle<float> moreHelpRect;
    std::array<juce::Rectangle<float>, 4> arrowHitRects;

    std::optional<Mode> lastMode;
    int lastStyle = -1;
    juce::StringArray lastLaunchpadNames;
    juce::StringArray lastMcuPortNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppEditor)
};

/** A section label: the text in upper case, centred, JUCE's default face at height 12 with
    letter spacing, in muted ink. */
void setupSectionLabel (juce::Label& label, const juce::String& text);

/** Adds the items with ids 1, 2, ... in order and centres the box's text. */
void setupComboBox (juce::ComboBox& box, const juce::StringArray& items);

/** A triangle with rounded corners, centred on (cx, cy), pointing in a direction (0 up, 1 right,
    2 down, 3 left; any other gives an empty path). w is the base, h the depth from base to tip. */
juce::Path makeArrowPath (float cx, float cy, float w, float h, int direction, float cornerRadius);

/** The unit vector from one point towards another; zero when they coincide. */
juce::Point<float> unitVec (juce::Point<float> from, juce::Point<float> to);
} // namespace glow
