// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AppEditor.h"

#include "emulation/VirtualMidiPorts.h"
#include "engines/ChannelReadout.h"
#include "processor/AppProcessor.h"
#include "tests/ui/EditorFixture.h"
#include "tests/ui/FindById.h"
#include "tests/ui/PaintTestHelpers.h"
#include "theme/Theme.h"
#include "ui/HelpPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace
{
/** Finds the editor's parts by their component ids, however deep they sit. */
struct Access
{
    // Looks a component up by id below root; part turns a null result into an exception.
    static juce::Component* byName (juce::Component& root, const juce::String& name)
    {
        return glow::test::findById (root, name);
    }

    // Returns the part as its real type. A missing id and a part of another type both end in the
    // throw, which GoogleTest reports as a failure of that test, instead of a null reference being
    // used.
    template <typename Part>
    static Part& part (juce::Component& root, const char* name)
    {
        auto* found = dynamic_cast<Part*> (byName (root, name));
        if (found == nullptr)
            throw std::runtime_error (std::string ("no part ") + name);
        return *found;
    }

    static juce::ComboBox& launchpadBox (juce::Component& e) { return part<juce::ComboBox> (e, "launchpadBox"); }
    static juce::ComboBox& dawPortBox (juce::Component& e) { return part<juce::ComboBox> (e, "dawPortBox"); }
    static juce::ComboBox& styleBox (juce::Component& e) { return part<juce::ComboBox> (e, "styleBox"); }
    static glow::ModeTab& audioTab (juce::Component& e) { return part<glow::ModeTab> (e, "audioTab"); }
    static glow::ModeTab& dawTab (juce::Component& e) { return part<glow::ModeTab> (e, "dawTab"); }
};
} // namespace

using namespace glow;
using glow::test::pixelIs;

namespace
{

/** The virtual devices, with extra devices that a test can plug in and out and a count of the
    Launchpad choices. */
class TestPorts : public VirtualMidiPorts
{
public:
    // Extra devices follow the virtual ones, so the built-in combo ids stay put: 1 is "(None)", 2
    // to 4 are the virtual devices and the first extra is 5.
    juce::Array<MidiPortInfo> getAvailableOutputs() const override
    {
        auto outputs = VirtualMidiPorts::getAvailableOutputs();
        outputs.addArray (extraOutputs);
        return outputs;
    }

    juce::Array<MidiPortInfo> getAvailableInputs() const override
    {
        auto inputs = VirtualMidiPorts::getAvailableInputs();
        inputs.addArray (extraInputs);
        return inputs;
    }

    void chooseLaunchpad (const juce::String& identifier) override
    {
        // Counts calls from the editor and from the test alike, so a test that chooses a device
        // itself must reset the count or compare with an earlier one.
        ++choices;
        VirtualMidiPorts::chooseLaunchpad (identifier);
    }

    // Changing these lists sends no notification. The editor finds out when it next looks at the
    // devices, which takes up to listRefreshTicks refreshes.
    juce::Array<MidiPortInfo> extraOutputs;
    juce::Array<MidiPortInfo> extraInputs;
    int choices = 0;
};

/** An editor that counts the Setup Guide openings instead of opening a window. */
class TestEditor : public AppEditor
{
public:
    using AppEditor::AppEditor;
    void openHelpDialog() override { ++helpOpenings; }
    int helpOpenings = 0;
};

// Adds an editor, made on demand, to the shared processor, ports and settings. Parameters, ports
// and context entries can thus be set first and be in force when the editor is built.
struct Fixture : test::EditorFixture<TestPorts>
{
    TestEditor& makeEditor()
    {
        editor = std::make_unique<TestEditor> (processor, context);
        editor->setVisible (true); // as in the window: only a visible panel finds its children under a click
        // Brings the panel in line with the current parameters and devices before the test looks
        // at it.
        editor->refresh();
        return *editor;
    }

    juce::Image paint() { return test::paintToImage (*editor); }

    // A member of the derived struct, so it is destroyed before the processor and context that the
    // base holds and the editor refers to.
    std::unique_ptr<TestEditor> editor;
};

juce::StringArray itemsOf (juce::ComboBox& box)
{
    juce::StringArray items;
    for (int i = 0; i < box.getNumItems(); ++i)
    {
        // An item's id is its index plus one. The tests select by id and rely on this: id 1 is
        // "(None)", id 2 the first device.
        EXPECT_EQ (box.getItemId (i), i + 1);
        items.add (box.getItemText (i));
    }
    return items;
}

/** Records every area that the component it is attached to, or any of its children, asks to
    repaint, in that component's coordinates. */
struct RepaintRecorder : juce::CachedComponentImage
{
    // Draws nothing: the recorder is attached to observe requests, not to produce a picture.
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        // A request for the whole component carries no rectangle, so it is recorded as the
        // editor's full default area.
        areas.add ({ 0, 0, AppEditor::defaultWidth, AppEditor::defaultHeight });
        // Returning true lets JUCE carry on with the repaint as it would without the recorder.
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::Array<juce::Rectangle<int>> areas;
};

std::string describe (const juce::Array<juce::Rectangle<int>>& areas)
{
    juce::StringArray texts;
    for (const auto& area : areas)
        texts.add (area.toString());
    return texts.joinIntoString ("; ").toStdString();
}

RepaintRecorder& recordRepaints (AppEditor& editor)
{
    // JUCE drops repaint requests of an invisible component, so a hidden editor would record
    // nothing and a test for no repaints would pass for the wrong reason.
    editor.setVisible (true);
    auto* recorder = new RepaintRecorder();
    editor.setCachedComponentImage (recorder); // owned by the editor
    recorder->areas.clear();                   // the repaint that attaching it asks for
    return *recorder;
}

/** Visible, and so is every parent up to the editor. */
bool shownIn (const juce::Component& editor, const juce::Component* component)
{
    // Climbs from the component to the editor and stops at the first invisible one. A null
    // component, or one outside the editor, runs out of parents and so fails the comparison at the
    // end.
    for (; component != nullptr && component != &editor; component = component->getParentComponent())
        if (! component->isVisible())
            return false;

    return component == &editor;
}

/** Centre of pad (row, col) of the preview at 640 x 445: cells of 37 from (268, 93). */
juce::Point<int> padCentre (int row, int col) { return { 268 + col * 37 + 18, 93 + row * 37 + 18 }; }

// Compares one pixel at the centre of each pad, away from gaps and rims. The check does not stop
// at a mismatch, so one run names all the wrong pads.
void expectPreviewShows (const juce::Image& image, const Grid8x8& pads)
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
        {
            const auto at = padCentre (r, c);
            EXPECT_TRUE (pixelIs (image, at.x, at.y, Color::toScreenColour (pads[(size_t) r][(size_t) c]).getARGB()))
                << "pad " << r << ", " << c;
        }
}
} // namespace

//==============================================================================
TEST (AppEditor, CreatedByTheProcessorAt640By489)
{
    AppProcessor processor;
    // createEditor hands the editor over to the caller. The pointer is declared after the
    // processor, so the editor is deleted first.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    ASSERT_NE (dynamic_cast<AppEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 640, 489));
    // The processor is told while the editor still exists; the pointer deletes it afterwards.
    processor.editorBeingDeleted (editor.get());
}

// The panel above the meter options is laid out as it was at 640 x 445 without them.
TEST (AppEditor, LayoutAt640By489InBothModes)
{
    struct Row
    {
        const char* component;
        juce::Rectangle<int> bounds;
    };

    // Bounds are in the editor's coordinates. The two tabs fill the width beside the 192-pixel
    // sidebar (192 + 224 + 224 = 640), and the options strip ends at 445 + 44 = 489.
    const Row shared[] = {
        { "audioTab", { 192, 0, 224, 36 } },
        { "dawTab", { 416, 0, 224, 36 } },
        { "launchpadLabel", { 14, 51, 164, 14 } },
        { "launchpadBox", { 14, 69, 164, 28 } },
        { "meterOptions", { 0, 445, 640, 44 } },
    };
    const Row audio[] = {
        { "styleLabel", { 14, 111, 164, 14 } },
        { "styleBox", { 14, 129, 164, 28 } },
        { "boostLabel", { 14, 190, 164, 14 } },
        { "boostKnob", { 44, 208, 104, 122 } },
        { "monoButton", { 46, 330, 100, 40 } },
        { "settingsButton", { 14, 403, 164, 28 } },
    };
    const Row daw[] = {
        { "dawPortLabel", { 14, 105, 164, 14 } },
        { "dawPortBox", { 14, 123, 164, 28 } },
    };

    Fixture f;
    auto& editor = f.makeEditor();

    // A part must exist in both modes, but its place is compared only while it is shown, so the
    // layout of a hidden group is left open.
    const auto check = [&editor] (const Row& row, bool visible)
    {
        auto* component = Access::byName (editor, row.component);
        ASSERT_NE (component, nullptr) << row.component;
        EXPECT_EQ (shownIn (editor, component), visible) << row.component;
        if (visible)
        {
            // A component's bounds are relative to its parent, so they are converted before the
            // comparison; parts may sit at different depths.
            EXPECT_EQ (editor.getLocalArea (component->getParentComponent(), component->getBounds()), row.bounds) << row.component;
        }
    };

    for (const auto& row : shared)
        check (row, true);
    for (const auto& row : audio)
        check (row, true);
    for (const auto& row : daw)
        check (row, false);
    EXPECT_TRUE (editor.getWarningsArea().isEmpty());

    // The MCU tab shows the DAW controls at once, whatever the refresh rate.
    Access::dawTab (editor).mouseDown (test::pressAt (Access::dawTab (editor), { 10.0f, 10.0f }));
    // Read straight after the press with no refresh in between: the press itself must set the
    // parameter and switch the panel.
    EXPECT_EQ (f.raw (ids::mode), 1);
    EXPECT_TRUE (Access::dawTab (editor).isActive());
    EXPECT_FALSE (Access::audioTab (editor).isActive());

    for (const auto& row : shared)
        check (row, true);
    for (const auto& row : audio)
        check (row, false);
    for (const auto& row : daw)
        check (row, true);
    // The area starts 8 below the port box (123 + 28 + 8 = 159) and ends 14 above the meter
    // options (159 + 272 = 431).
    EXPECT_EQ (editor.getWarningsArea(), juce::Rectangle<int> (14, 159, 164, 272));

    Access::audioTab (editor).mouseDown (test::pressAt (Access::audioTab (editor), { 10.0f, 10.0f }));
    EXPECT_EQ (f.raw (ids::mode), 0);
    editor.refresh();
    for (const auto& row : audio)
        check (row, true);
}

TEST (AppEditor, SectionLabelsAreUpperCaseAndTheCurrentModesAreGreen)
{
    Fixture f;
    auto& editor = f.makeEditor();

    const auto label = [&editor] (const char* name)
    { return dynamic_cast<juce::Label*> (Access::byName (editor, name)); };

    EXPECT_EQ (label ("launchpadLabel")->getText(), "LAUNCHPAD");
    EXPECT_EQ (label ("dawPortLabel")->getText(), "VIRTUAL MIDI PORT");
    EXPECT_EQ (label ("styleLabel")->getText(), "STYLE");
    EXPECT_EQ (label ("boostLabel")->getText(), "BOOST");

    for (const auto* name : { "launchpadLabel", "styleLabel", "boostLabel" })
    {
        EXPECT_EQ (label (name)->findColour (juce::Label::textColourId), theme::c (theme::accent)) << name;
        EXPECT_FLOAT_EQ (label (name)->getFont().getHeight(), 12.0f) << name;
    }
    // In Audio mode the MCU section is not the current one, so its label has the muted colour.
    EXPECT_EQ (label ("dawPortLabel")->findColour (juce::Label::textColourId), theme::c (theme::mutedInk));

    // The order is fixed by the parameter: an item's id is the style's value plus one, so Wide,
    // style 3, has id 4.
    EXPECT_EQ (itemsOf (Access::styleBox (editor)), (juce::StringArray { "Left", "Center", "Right", "Wide", "Butterfly", "Strips" }));
}

TEST (AppEditor, StyleChangeRelaysThePanelWithoutChangingVisibility)
{
    Fixture f;
    auto& editor = f.makeEditor();
    auto* knob = Access::byName (editor, "boostKnob");

    // Moves the knob to a place no layout would give it. If it is still there after a refresh, no
    // layout ran; if it is back at its normal bounds, one did.
    knob->setBounds (0, 0, 1, 1);
    editor.refresh();
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (0, 0, 1, 1)); // nothing changed: no layout

    f.set (ids::meterStyle, 3.0f);
    editor.refresh();
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (44, 208, 104, 122));
    EXPECT_TRUE (knob->isVisible());
    EXPECT_EQ (Access::styleBox (editor).getSelectedId(), 4);
}

//==============================================================================
TEST (AppEditor, PickerHitRectanglesAtTheDefaultSize)
{
    Fixture f;
    auto& editor = f.makeEditor();
    // The hit rectangles are set by painting, so they are read after a paint.
    f.paint();

    // Edges run clockwise from the top: 0 top, 1 right, 2 bottom, 3 left. The upper and lower
    // clusters lie flat at 130 x 27, the side ones stand at 27 x 130.
    const juce::Rectangle<float> expected[] = {
        { 277.0f, 59.5f, 130.0f, 27.0f },
        { 580.5f, 102.0f, 27.0f, 130.0f },
        { 425.0f, 395.5f, 130.0f, 27.0f },
        { 224.5f, 250.0f, 27.0f, 130.0f },
    };
    // The centres follow from the rectangles: the top one is at 277 + 65 = 342 and 59.5 + 13.5 =
    // 73.
    const juce::Point<float> centres[] = { { 342.0f, 73.0f }, { 594.0f, 167.0f }, { 490.0f, 409.0f }, { 238.0f, 315.0f } };

    for (int edge = 0; edge < 4; ++edge)
    {
        EXPECT_EQ (editor.getArrowHitRect (edge), expected[edge]) << "edge " << edge;
        EXPECT_EQ (editor.getArrowHitRect (edge).getCentre(), centres[edge]) << "edge " << edge;
    }
}

TEST (AppEditor, ClickingAClusterSetsItsOrientation)
{
    Fixture f;
    auto& editor = f.makeEditor();
    f.paint();

    // Each cluster's centre, then points just inside its hit rectangle's ends and sides: beyond
    // the arrows themselves, still counting.
    struct Click
    {
        juce::Point<float> at;
        int orientation;
    };
    // Orientation values do not follow the edge numbers: top is 0, right 3, bottom 1 and left 2.
    // The later points lie half a pixel or so inside a corner, such as 277.5 where the rectangle
    // starts at 277.
    const Click clicks[] = {
        { { 342.0f, 73.0f }, 0 },
        { { 594.0f, 167.0f }, 3 },
        { { 490.0f, 409.0f }, 1 },
        { { 238.0f, 315.0f }, 2 },
        { { 277.5f, 60.0f }, 0 },
        { { 406.5f, 86.0f }, 0 },
        { { 581.0f, 102.5f }, 3 },
        { { 607.0f, 231.5f }, 3 },
        { { 425.5f, 422.0f }, 1 },
        { { 554.5f, 396.0f }, 1 },
        { { 225.0f, 379.5f }, 2 },
        { { 251.0f, 250.5f }, 2 },
    };

    for (const auto& click : clicks)
    {
        // Starts from a different orientation, so a click that does nothing cannot pass.
        f.set (ids::orientation, click.orientation == 0 ? 1.0f : 0.0f);
        test::clickAt (editor, click.at);
        EXPECT_EQ (f.raw (ids::orientation), click.orientation) << click.at.toString();
    }

    // Just outside a cluster, and on the preview: nothing changes.
    f.set (ids::orientation, 2.0f);
    // The top cluster covers x from 277 and y up to 59.5 + 27 = 86.5, so the first two points miss
    // it by half a pixel.
    for (const juce::Point<float> at : { juce::Point<float> { 276.5f, 73.0f }, { 342.0f, 87.0f }, { 400.0f, 240.0f } })
    {
        test::clickAt (editor, at);
        EXPECT_EQ (f.raw (ids::orientation), 2) << at.toString();
    }
}

namespace
{
/** What a host hears of one parameter: its gestures and its value changes, in order. */
struct HostView : juce::AudioProcessorParameter::Listener
{
    // Listens from construction to destruction, so the parameter must outlive this object. The
    // test declares it after the fixture, which gives that order.
    explicit HostView (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }

    ~HostView() override { parameter.removeListener (this); }

    // Only the kind of event is kept. Order and number are what the test compares; the final value
    // is read from the parameter.
    void parameterValueChanged (int, float) override { events.add ("change"); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
    juce::StringArray events;
};

/** A drag of the left button from one point of a component to another, as JUCE delivers it. */
juce::MouseEvent dragTo (juce::Component& component, juce::Point<float> from, juce::Point<float> to)
{
    // The new event keeps the press position as its mouse-down point, so the component can work
    // out the distance dragged.
    const auto press = test::pressAt (component, from);
    return press.withNewPosition (to);
}
} // namespace

// Each control of the panel changes its parameter as a host wants to hear it: one gesture around
// the change, so that automation records it and an undo takes it back whole. A click that
// chooses what is already chosen tells the host nothing.
TEST (AppEditor, EachControlChangesItsParameterInOneGesture)
{
    // One way to use a control: the action, the value expected afterwards in the parameter's own
    // units, and the exact events the host must see. An empty event list means the host hears
    // nothing.
    struct Case
    {
        const char* what;
        const char* id;
        std::function<void (AppEditor&)> act;
        float plainAfter;
        juce::StringArray events;
    };

    const juce::StringArray oneGesture { "begin", "change", "end" };
    // The notification is synchronous, so the box's handler has finished before the events are
    // compared.
    const auto choose = [] (const char* box, int id)
    {
        return [box, id] (AppEditor& editor)
        { Access::part<juce::ComboBox> (editor, box).setSelectedId (id, juce::sendNotificationSync); };
    };
    // Sends a press and a release, because tabs act on the press while other controls may wait for
    // the release. The lambda keeps the name as a pointer, which is fine for the literals used
    // here.
    const auto clickCentre = [] (const char* name)
    {
        return [name] (AppEditor& editor)
        {
            auto& part = Access::part<juce::Component> (editor, name);
            const auto centre = part.getLocalBounds().getCentre().toFloat();
            part.mouseDown (test::pressAt (part, centre));
            part.mouseUp (test::pressAt (part, centre));
        };
    };

    const Case cases[] = {
        { "MCU tab", ids::mode, clickCentre ("dawTab"), 1.0f, oneGesture },
        { "Audio tab, already shown", ids::mode, clickCentre ("audioTab"), 0.0f, {} },
        { "right cluster", ids::orientation, [] (AppEditor& editor)
          { test::clickAt (editor, editor.getArrowHitRect (1).getCentre()); },
          (float) OrientationPicker::edgeToOrientation[1],
          oneGesture },
        { "top cluster, already chosen", ids::orientation, [] (AppEditor& editor)
          { test::clickAt (editor, editor.getArrowHitRect (0).getCentre()); },
          0.0f,
          {} },
        { "style box", ids::meterStyle, choose ("styleBox", 4), 3.0f, oneGesture },
        { "peak hold box", ids::peakHold, choose ("peakHoldBox", 3), 2.0f, oneGesture },
        { "clip box", ids::clip, choose ("clipBox", 2), 1.0f, oneGesture },
        { "mono button", ids::monoSum, clickCentre ("monoButton"), 1.0f, oneGesture },
        { "boost knob dragged up", ids::boostDb, [] (AppEditor& editor)
          {
              // The drag must come between a press and a release, as they bound the gesture. Up is
              // negative y, and 48 dB x 40 / 320 gives the 6 dB expected.
              auto& knob = Access::part<juce::Slider> (editor, "boostKnob");
              const auto centre = knob.getLocalBounds().getCentre().toFloat();
              knob.mouseDown (test::pressAt (knob, centre));
              knob.mouseDrag (dragTo (knob, centre, centre.translated (0.0f, -40.0f)));
              knob.mouseUp (dragTo (knob, centre, centre.translated (0.0f, -40.0f)));
          },
          6.0f, // 40 of the 320 pixels that drag it across its 0 to 48 dB
          oneGesture },
    };

    for (const auto& c : cases)
    {
        // A new fixture for each case starts from the default values, which the "already chosen"
        // cases depend on.
        Fixture f;
        auto& editor = f.makeEditor();
        f.paint(); // the clusters' hit areas are where they were last painted
        auto& parameter = *f.processor.getAPVTS().getParameter (c.id);
        // Attached after the editor is built and painted, so that events from setting up are not
        // counted.
        HostView host (parameter);

        c.act (editor);

        EXPECT_EQ (host.events, c.events) << c.what;
        // getValue is normalised to 0 to 1, so it is converted back before it is compared with a
        // plain value such as 3 or 6 dB.
        EXPECT_FLOAT_EQ (parameter.convertFrom0to1 (parameter.getValue()), c.plainAfter) << c.what;
    }
}

TEST (AppEditor, ArrowPathsPointTheirWay)
{
    for (int direction = 0; direction < 4; ++direction)
    {
        // Whatever the direction, the arrow must stay centred on the given point and fit its
        // 9-pixel box while filling more than 7 of it.
        const auto bounds = makeArrowPath (100.0f, 50.0f, 9.0f, 9.0f, direction, 1.05f).getBounds();
        EXPECT_NEAR (bounds.getCentreX(), 100.0f, 1.0f);
        EXPECT_NEAR (bounds.getCentreY(), 50.0f, 1.0f);
        EXPECT_LE (bounds.getWidth(), 9.0f);
        EXPECT_GT (bounds.getWidth(), 7.0f);
    }

    // The tip is the pointed end: the path is narrower there than at its base.
    const auto up = makeArrowPath (0.0f, 0.0f, 9.0f, 9.0f, 0, 1.05f);
    // Direction 0 points up, towards smaller y. Near the tip, at y = -3, the path covers the
    // middle but not x = -3; near the base, at y = 3.5, it covers x = -3 too.
    EXPECT_TRUE (up.contains (0.0f, -3.0f));
    EXPECT_FALSE (up.contains (-3.0f, -3.0f));
    EXPECT_TRUE (up.contains (-3.0f, 3.5f));

    // Directions outside 0 to 3 give an empty path, which draws nothing.
    EXPECT_TRUE (makeArrowPath (0.0f, 0.0f, 9.0f, 9.0f, 4, 1.05f).isEmpty());
    EXPECT_TRUE (makeArrowPath (0.0f, 0.0f, 9.0f, 9.0f, -1, 1.05f).isEmpty());

    // The step from (1, 1) to (4, 5) is (3, 4) with length 5, hence (0.6, 0.8). Two equal points
    // have length 0 and must give the zero vector, not a division by zero.
    EXPECT_EQ (unitVec ({ 1.0f, 1.0f }, { 4.0f, 5.0f }), juce::Point<float> (0.6f, 0.8f));
    EXPECT_EQ (unitVec ({ 1.0f, 1.0f }, { 1.0f, 1.0f }), juce::Point<float>());
}

TEST (AppEditor, SetupGuideIsAModalDialogOwningANewHelpPanel)
{
    Fixture f;
    juce::DialogWindow::LaunchOptions options;
    // Only fills in the launch options. No window opens, so the settings can be checked without a
    // running dialog.
    f.makeEditor().setUpHelpDialog (options);

    EXPECT_EQ (options.dialogTitle, "Setup Guide");
    EXPECT_EQ (options.dialogBackgroundColour, theme::c (theme::paper));
    EXPECT_TRUE (options.escapeKeyTriggersCloseButton);
    EXPECT_TRUE (options.useNativeTitleBar);
    EXPECT_FALSE (options.resizable);
    EXPECT_EQ (options.componentToCentreAround, nullptr);
    ASSERT_NE (dynamic_cast<HelpPanel*> (options.content.get()), nullptr);
    // The options own the panel, so it is freed with the dialog, or with the options themselves
    // when nothing is launched, as here.
    EXPECT_TRUE (options.content.willDeleteObject());
    EXPECT_EQ (options.content->getBounds(), juce::Rectangle<int> (0, 0, 420, 630));
}

TEST (AppEditor, MoreHelpLinkOnlyInDawModeAndItOpensTheSetupGuide)
{
    Fixture f;
    auto& editor = f.makeEditor();
    f.paint();
    EXPECT_TRUE (editor.getMoreHelpRect().isEmpty());

    f.set (ids::mode, 1.0f);
    editor.refresh();
    // The link's rectangle comes from painting, so each change of mode is followed by a refresh
    // and a paint before it is read.
    f.paint();
    const auto link = editor.getMoreHelpRect();
    ASSERT_FALSE (link.isEmpty());
    EXPECT_TRUE (editor.getWarningsArea().toFloat().contains (link));
    EXPECT_NEAR (link.getCentreX(), editor.getWarningsArea().toFloat().getCentreX(), 1.0f);

    // One pixel inside the top left corner opens the guide; one pixel beyond the bottom right
    // corner must leave the count at 1.
    test::clickAt (editor, link.getTopLeft().translated (1.0f, 1.0f));
    EXPECT_EQ (editor.helpOpenings, 1);
    test::clickAt (editor, link.getBottomRight().translated (1.0f, 1.0f));
    EXPECT_EQ (editor.helpOpenings, 1);

    f.set (ids::mode, 0.0f);
    editor.refresh();
    f.paint();
    // The rectangle must be emptied again. Left over from DAW mode, it would keep reacting to
    // clicks where no link is drawn.
    EXPECT_TRUE (editor.getMoreHelpRect().isEmpty());
}

//==============================================================================
TEST (AppEditor, PaintsTheRulesOfEachMode)
{
    Fixture f;
    auto& editor = f.makeEditor();

    auto image = f.paint();
    EXPECT_TRUE (pixelIs (image, 192, 37, theme::rule));
    EXPECT_TRUE (pixelIs (image, 192, 444, theme::rule));
    EXPECT_TRUE (pixelIs (image, 0, 445, theme::rule)); // above the meter options
    EXPECT_TRUE (pixelIs (image, 639, 445, theme::rule));
    EXPECT_TRUE (pixelIs (image, 192, 486, theme::paper)); // the sidebar's rule ends there
    EXPECT_TRUE (pixelIs (image, 193, 200, theme::paper));
    EXPECT_TRUE (pixelIs (image, 192, 18, theme::rule));  // left edge of the active Audio tab
    EXPECT_TRUE (pixelIs (image, 416, 18, theme::rule));  // between the tabs
    EXPECT_TRUE (pixelIs (image, 100, 36, theme::rule));  // under the brand
    EXPECT_TRUE (pixelIs (image, 300, 36, theme::paper)); // the active tab opens into the panel
    EXPECT_TRUE (pixelIs (image, 500, 36, theme::rule));
    EXPECT_TRUE (pixelIs (image, 639, 36, theme::rule));

    f.set (ids::mode, 1.0f);
    editor.refresh();
    // The opening under the active tab has moved: row 36 is now a rule up to x = 415 and paper
    // from 416, the reverse of the Audio picture. The Audio tab's left edge at x = 192 is gone as
    // well.
    image = f.paint();
    EXPECT_TRUE (pixelIs (image, 192, 18, theme::paper));
    EXPECT_TRUE (pixelIs (image, 416, 18, theme::rule));
    EXPECT_TRUE (pixelIs (image, 0, 36, theme::rule));
    EXPECT_TRUE (pixelIs (image, 415, 36, theme::rule));
    EXPECT_TRUE (pixelIs (image, 416, 36, theme::paper));
    EXPECT_TRUE (pixelIs (image, 639, 36, theme::paper));
    EXPECT_TRUE (pixelIs (image, 192, 300, theme::rule));
}

TEST (AppEditor, BrandIsAGreenBackslashAndTheInkName)
{
    Fixture f;
    f.makeEditor();
    const auto brand = f.paint().getClippedImage ({ 0, 0, 192, 36 });

    // The name is drawn with smoothed edges, so the pixels are counted within a tolerance and
    // against low minimums, not compared with an exact picture.
    EXPECT_GT (test::countPixelsLike (brand, theme::accent, 16), 10);
    EXPECT_GT (test::countPixelsLike (brand, theme::ink, 16), 50);
}

TEST (AppEditor, PreviewShowsEachStylesColumnsOfTheLiveMeter)
{
    Fixture f;
    // The preview columns that show the left and the right channel in one style; -1 marks an
    // unused place.
    struct Case
    {
        int style;
        int leftColumns[4];
        int rightColumns[4];
    };
    const Case cases[] = {
        { 0, { 0, -1, -1, -1 }, { 1, -1, -1, -1 } },
        { 1, { 3, -1, -1, -1 }, { 4, -1, -1, -1 } },
        { 2, { 6, -1, -1, -1 }, { 7, -1, -1, -1 } },
        { 3, { 0, 1, 2, 3 }, { 4, 5, 6, 7 } },
    };

    f.set (ids::orientation, 2.0f); // the level preview stays upright whatever the orientation
    auto& editor = f.makeEditor();

    for (const auto& c : cases)
    {
        f.set (ids::meterStyle, (float) c.style);
        f.playLoudSignal(); // the processor paints the style's picture
        editor.refresh();

        const auto left = ChannelReadout::read (f.processor.getMeterEngine(), 0, (MeterStyle) c.style);
        const auto right = ChannelReadout::read (f.processor.getMeterEngine(), 1, (MeterStyle) c.style);
        // Guards for the comparison below: both channels must light the bottom row, and they must
        // differ. A dark picture, or two equal channels, could not show that columns are missing
        // or swapped.
        ASSERT_NE (left.cells[7], 0);
        ASSERT_NE (right.cells[7], 0);
        ASSERT_NE (left.cells, right.cells);

        Grid8x8 expected {};
        for (int r = 0; r < 8; ++r)
            for (int i = 0; i < 4; ++i)
            {
                if (c.leftColumns[i] >= 0)
                    expected[(size_t) r][(size_t) c.leftColumns[i]] = left.cells[(size_t) r];
                if (c.rightColumns[i] >= 0)
                    expected[(size_t) r][(size_t) c.rightColumns[i]] = right.cells[(size_t) r];
            }

        SCOPED_TRACE (c.style);
        expectPreviewShows (f.paint(), expected);
    }
}

// The preview must show the picture the pads were sent, whatever the input's channels and the
// mono sum: a preview built on its own showed a second meter the pads did not have.
TEST (AppEditor, PreviewShowsWhatThePadsShow)
{
    // A stretch of stereo, then a change of channel count or mono sum, then a few more blocks.
    // With 0 blocks before, the first stretch is skipped and the second input is the first the
    // processor gets.
    struct Case
    {
        const char* name;
        int style;
        int stereoBlocksBefore; // a loud left and a quiet right, mono sum off
        bool monoSumAfter;
        int channelsAfter;
        int blocksAfter;
    };
    const Case cases[] = {
        { "one channel, butterfly", 4, 0, false, 1, 40 },
        { "one channel, wide", 3, 0, false, 1, 10 },
        { "mono sum switched on, butterfly", 4, 40, true, 2, 2 },
        { "two channels then one, center", 1, 10, false, 1, 3 },
        { "two channels then one, butterfly", 4, 40, false, 1, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Fixture f;
        f.set (ids::meterStyle, (float) c.style);
        auto& editor = f.makeEditor();
        // The colours last sent to each pad, keyed by note number. Later messages overwrite
        // earlier ones, so after the run the map holds what the device would show.
        std::map<int, Color::Rgb> pads;
        std::vector<MidiMsg> drained;

        const auto play = [&] (int channels, int blocks)
        {
            juce::MidiBuffer midi;
            juce::AudioBuffer<float> buffer (channels, test::EditorFixture<TestPorts>::blockSize);

            for (int b = 0; b < blocks; ++b)
            {
                // Channel 0 is loud at 0.9 and any other is at 0.2, so the two sides of a stereo
                // picture differ. The sine's phase counts on by 800 samples a block.
                for (int s = 0; s < buffer.getNumSamples(); ++s)
                    for (int channel = 0; channel < channels; ++channel)
                        buffer.setSample (channel, s, (channel == 0 ? 0.9f : 0.2f) * std::sin ((float) (b * 800 + s) * 0.05f));

                f.processor.processBlock (buffer, midi);
                // The LED messages are taken after each block, in the order they were sent, so
                // that the map follows the processor step by step.
                f.processor.getLedOutput().drain (drained);

                for (const auto& message : drained) // records of five bytes: kind, pad, red, green, blue
                    for (int at = 7; at + 5 < message.size; at += 5)
                        pads[message.data[at + 1]] = { message.data[at + 2], message.data[at + 3], message.data[at + 4] };
            }
        };

        play (2, c.stereoBlocksBefore);
        f.set (ids::monoSum, c.monoSumAfter ? 1.0f : 0.0f);
        play (c.channelsAfter, c.blocksAfter);
        editor.refresh();

        const auto preview = editor.currentPads();
        auto litPads = 0;

        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
            {
                // For a pad that was not sent, operator[] adds an entry with all colours at zero,
                // which matches a dark preview pad.
                const auto sent = pads[XYLayout::note (row, col)];
                // Counts lit pads so that two dark pictures, which would agree everywhere, do not
                // pass.
                litPads += sent != Color::Rgb {} ? 1 : 0;
                EXPECT_EQ (Color::toRGB (preview[(size_t) row][(size_t) col]), sent) << "pad " << row << ", " << col;
            }

        EXPECT_GT (litPads, 0);
    }
}

TEST (AppEditor, PreviewPadsAreUnlitGreyOnTheInkBackplate)
{
    Fixture f;
    f.makeEditor();
    const auto image = f.paint();

    // Nothing has been played, so the top right pad is unlit. Its centre is at x = 268 + 7 x 37 +
    // 18 = 545, y = 111.
    const auto pad = padCentre (0, 7);
    EXPECT_TRUE (pixelIs (image, pad.x, pad.y, 0xFF2A2A26));
    EXPECT_TRUE (pixelIs (image, 268 + 37, pad.y, theme::ink)); // the gap between two pads
    EXPECT_TRUE (pixelIs (image, 267, 200, theme::ink));        // the backplate's rim
    EXPECT_TRUE (pixelIs (image, 264, 200, theme::paper));
}

TEST (AppEditor, ButterflyPreviewIsUprightAndDawPreviewShowsTheDawGrid)
{
    Fixture f;
    f.set (ids::meterStyle, 4.0f);
    f.set (ids::orientation, 2.0f);
    f.playLoudSignal (60);

    const auto upright = f.processor.getButterflyEngine().buildGrid (f.processor.getMeterEngine(), Orientation::bottomToTop, false);
    const auto turned = f.processor.getButterflyEngine().buildGrid (f.processor.getMeterEngine(), Orientation::leftToRight, false);
    // If both orientations gave the same grid, the check below could not tell whether the preview
    // had been turned.
    ASSERT_NE (upright, turned);

    auto& editor = f.makeEditor();
    expectPreviewShows (f.paint(), upright);

    // DAW mode shows the DAW grid, whatever the style.
    Grid8x8 daw {};
    // Column c is lit from row 7 - c down, one pad in column 0 and eight in column 7, with a
    // different colour in each. A shifted, mirrored or turned picture would not match.
    for (int c = 0; c < 8; ++c)
        for (int r = 7 - c; r < 8; ++r)
            daw[(size_t) r][(size_t) c] = Color::make ((std::uint8_t) (1 + c), 15);
    f.dawPicture = daw;
    f.set (ids::mode, 1.0f);
    editor.refresh();
    expectPreviewShows (f.paint(), daw);
}

TEST (AppEditor, ARefreshWithNoChangeRepaintsNothing)
{
    Fixture f;
    // The signal is played before the editor is made, so its first refresh already takes in the
    // lit picture. No audio follows, and the recorder is attached last, so a recorded area is a
    // needless repaint.
    f.playLoudSignal();
    auto& editor = f.makeEditor();
    auto& repaints = recordRepaints (editor);

    // A second of refreshes, the device lists' check among them.
    for (int tick = 0; tick < AppEditor::listRefreshTicks; ++tick)
        editor.refresh();

    EXPECT_TRUE (repaints.areas.isEmpty()) << describe (repaints.areas);
}

TEST (AppEditor, AChangedPadRepaintsOnlyItsOwnArea)
{
    Fixture f;
    Grid8x8 daw {};
    // One pad is lit from the start and stays the same. It must not be repainted when the other
    // one changes.
    daw[7][0] = Color::make (1, 15);
    f.dawPicture = daw;
    f.set (ids::mode, 1.0f);
    auto& editor = f.makeEditor();
    auto& repaints = recordRepaints (editor);

    daw[3][5] = Color::make (5, 15);
    f.dawPicture = daw;
    editor.refresh();

    // Cells of 37 from (268, 93); the glow reaches one pixel further.
    juce::Array<juce::Rectangle<int>> padWithGlow;
    // The pad in row 3, column 5 has its cell at (453, 204). One pixel more on each side gives
    // (452, 203) and a size of 37 + 2 = 39. The whole list is compared, so a second area would
    // fail too.
    padWithGlow.add ({ 268 + 5 * 37 - 1, 93 + 3 * 37 - 1, 39, 39 });
    EXPECT_EQ (repaints.areas, padWithGlow) << describe (repaints.areas);
}

TEST (AppEditor, SelectedClusterHasGreenSquaresWithLightArrows)
{
    Fixture f;
    // Orientation 3 belongs to edge 1, the right cluster, which the loop below treats as the
    // selected one.
    f.set (ids::orientation, 3.0f);
    auto& editor = f.makeEditor();
    const auto image = f.paint();

    for (int edge = 0; edge < 4; ++edge)
    {
        // The hit rectangles have half-pixel edges, so the clip is rounded outwards to keep the
        // whole cluster.
        const auto cluster = image.getClippedImage (editor.getArrowHitRect (edge).getSmallestIntegerContainer());
        if (edge == 1)
        {
            // Four squares of about 31 pixels a side hold more than 3900 pixels. The minimum of 4
            // x 25 x 25 = 2500 leaves room for the arrows and the smoothed edges.
            EXPECT_GT (test::countPixelsLike (cluster, theme::accent, 8), 4 * 25 * 25);
            EXPECT_GT (test::countPixelsLike (cluster, theme::paper, 8), 4 * 10);
        }
        else
        {
            EXPECT_EQ (test::countPixelsLike (cluster, theme::accent, 8), 0) << "edge " << edge;
            EXPECT_GT (test::countPixelsLike (cluster, theme::rule, 8), 4 * 10) << "edge " << edge;
        }
    }

    // Right cluster, slot 0 centred on (594, 111.5): square of 31.45, arrows of 9.
    EXPECT_TRUE (pixelIs (image, 594 + 12, 111 - 12, theme::accent));
    EXPECT_TRUE (pixelIs (image, 594 + 12, 111 + 12, theme::accent));
}

//==============================================================================
TEST (AppEditor, DeviceListsShowTheVirtualDevicesAndPreselectTheChoices)
{
    Fixture f;
    // The choices are made before the editor exists, so it has to pick them up when it fills its
    // lists. The count is then reset, to show that preselecting does not choose again.
    f.ports.chooseLaunchpad (VirtualMidiPorts::launchpadId);
    f.settings.setValue ("mcuPortName", VirtualMidiPorts::dawPortName);
    f.ports.choices = 0;

    auto& editor = f.makeEditor();
    auto& launchpads = Access::launchpadBox (editor);
    auto& dawPorts = Access::dawPortBox (editor);

    // The two lists hold the same devices in a different order, because one is made from the
    // outputs and the other from the inputs. Both chosen devices come right after "(None)", at id
    // 2.
    EXPECT_EQ (itemsOf (launchpads), (juce::StringArray { "(None)", VirtualMidiPorts::launchpadName, VirtualMidiPorts::dawPortName, VirtualMidiPorts::otherPortName }));
    EXPECT_EQ (launchpads.getSelectedId(), 2);
    EXPECT_EQ (itemsOf (dawPorts), (juce::StringArray { "(None)", VirtualMidiPorts::dawPortName, VirtualMidiPorts::otherPortName, VirtualMidiPorts::launchpadName }));
    EXPECT_EQ (dawPorts.getSelectedId(), 2);
    EXPECT_EQ (f.ports.choices, 0);
}

TEST (AppEditor, ChoosingALaunchpadGoesThroughThePortLayer)
{
    Fixture f;
    auto& editor = f.makeEditor();
    auto& box = Access::launchpadBox (editor);
    EXPECT_EQ (box.getSelectedId(), 1);

    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (f.ports.getLaunchpadIdentifier(), VirtualMidiPorts::launchpadId);

    // The box passes on the device's identifier, not the name it displays. "(None)" passes an
    // empty identifier and counts as a choice too, which makes three.
    box.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (f.ports.getLaunchpadIdentifier(), VirtualMidiPorts::otherOutputId);

    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (f.ports.getLaunchpadIdentifier(), "");
    EXPECT_EQ (f.ports.choices, 3);
}

TEST (AppEditor, ChoosingADawPortStoresItsNameAndSaves)
{
    Fixture f;
    auto& editor = f.makeEditor();
    auto& box = Access::dawPortBox (editor);

    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (f.settings.getValue ("mcuPortName"), VirtualMidiPorts::dawPortName);
    // The choice must already be on disk when the handler returns; the next check reads the file
    // itself, not the settings object.
    EXPECT_FALSE (f.settings.needsToBeSaved());
    EXPECT_TRUE (f.settingsFile.loadFileAsString().contains (VirtualMidiPorts::dawPortName));

    box.setSelectedId (1, juce::sendNotificationSync);
    // Choosing "(None)" stores an empty name and keeps the key. The "unset" default tells that
    // apart from a key that was removed.
    EXPECT_TRUE (f.settings.containsKey ("mcuPortName"));
    EXPECT_EQ (f.settings.getValue ("mcuPortName", "unset"), "");
    EXPECT_FALSE (f.settings.needsToBeSaved());
}

TEST (AppEditor, ListsAreRebuiltOnlyWhenNamesChangeAndNeverFireTheChoice)
{
    Fixture f;
    // No port has this name yet. The saved name must outlast its absence, so that it is selected
    // again once the port appears.
    f.settings.setValue ("mcuPortName", "Gone Port");
    f.set (ids::mode, 1.0f);
    auto& editor = f.makeEditor();
    auto& launchpads = Access::launchpadBox (editor);
    auto& dawPorts = Access::dawPortBox (editor);
    EXPECT_EQ (dawPorts.getSelectedId(), 1); // a saved name that is missing shows "(None)"...

    // The user's selection stands while the devices stay the same.
    launchpads.setSelectedId (3, juce::dontSendNotification);
    // Sets the box apart from the port layer on purpose: no device is chosen there, so a rebuild
    // would put the box back to 1. Staying at 3 shows that the list was left alone.
    editor.refresh();
    EXPECT_EQ (launchpads.getSelectedId(), 3);

    // A new device rebuilds the list (within a second) and selects by the current choice,
    // without choosing.
    f.ports.extraOutputs.add ({ "USB Keys", "usb-keys" });
    f.ports.extraInputs.add ({ "Gone Port", "gone-in" });
    // The lists are not checked at each refresh; this many refreshes include one check.
    for (int tick = 0; tick < AppEditor::listRefreshTicks; ++tick)
        editor.refresh();
    EXPECT_EQ (launchpads.getNumItems(), 5);
    EXPECT_EQ (launchpads.getItemText (4), "USB Keys");
    // The rebuild replaces the silent selection of 3 with the port layer's real state, which is no
    // device.
    EXPECT_EQ (launchpads.getSelectedId(), 1);
    EXPECT_EQ (dawPorts.getNumItems(), 5);
    EXPECT_EQ (dawPorts.getSelectedId(), 5); // ...and comes back when the port does

    EXPECT_EQ (f.ports.choices, 0);
    EXPECT_EQ (f.ports.getLaunchpadIdentifier(), "");
    EXPECT_EQ (f.settings.getValue ("mcuPortName"), "Gone Port");
}

TEST (AppEditor, TwoOutputsWithOneNameAreBothListedAndMatchedByIdentifier)
{
    Fixture f;
    f.ports.extraOutputs.add ({ "LPMiniMK3 MIDI", "lp-a" });
    f.ports.extraOutputs.add ({ "LPMiniMK3 MIDI", "lp-b" });
    f.ports.chooseLaunchpad ("lp-b");

    auto& box = Access::launchpadBox (f.makeEditor());
    EXPECT_EQ (box.getNumItems(), 6);
    EXPECT_EQ (box.getItemText (4), "LPMiniMK3 MIDI");
    EXPECT_EQ (box.getItemText (5), "LPMiniMK3 MIDI");
    // "(None)" and three virtual devices take ids 1 to 4, so lp-a is 5 and lp-b is 6. A match by
    // name would stop at 5.
    EXPECT_EQ (box.getSelectedId(), 6);
}

// The app may choose another device under the same names (at start, the saved Launchpad by its
// name): the box shows the device in use at its next look at the list, and fires no choice.
TEST (AppEditor, TheLaunchpadBoxFollowsAChoiceMadeElsewhere)
{
    Fixture f;
    f.ports.extraOutputs.add ({ "LPMiniMK3 MIDI", "lp-a" });
    f.ports.extraOutputs.add ({ "LPMiniMK3 MIDI", "lp-b" });
    f.ports.chooseLaunchpad ("lp-b");
    auto& editor = f.makeEditor();
    auto& box = Access::launchpadBox (editor);
    const auto choicesBefore = f.ports.choices;

    // The names in the list stay the same and only the chosen identifier changes, so a check for
    // changed names alone would leave the box on lp-b.
    f.ports.chooseLaunchpad ("lp-a");
    for (int i = 0; i < AppEditor::listRefreshTicks; ++i)
        editor.refresh();

    EXPECT_EQ (box.getSelectedId(), 5);
    EXPECT_EQ (f.ports.choices, choicesBefore + 1); // the one made above, none by the box
}

TEST (AppEditor, AChoiceOfADeviceThatWentAwayIsIgnored)
{
    Fixture f;
    f.ports.extraOutputs.add ({ "USB Keys", "usb-keys" });
    f.ports.extraInputs.add ({ "USB Keys", "usb-keys-in" });
    f.settings.setValue ("mcuPortName", VirtualMidiPorts::dawPortName);
    f.settings.saveIfNeeded();
    auto& editor = f.makeEditor();

    // Unplugged before the next tick rebuilds the lists: the chosen ids are out of range.
    f.ports.extraOutputs.clear();
    f.ports.extraInputs.clear();
    // The box still has its fifth item, which is the fourth device, but three devices are left.
    // The handler must look the device up in the current list and give up when it is not there.
    Access::launchpadBox (editor).setSelectedId (5, juce::sendNotificationSync);
    Access::dawPortBox (editor).setSelectedId (5, juce::sendNotificationSync);

    EXPECT_EQ (f.ports.choices, 0);
    // A choice that comes to nothing must not overwrite the stored port with an empty name.
    EXPECT_EQ (f.settings.getValue ("mcuPortName"), VirtualMidiPorts::dawPortName);
}

TEST (AppEditor, PortListIsRefreshedOnlyInDawMode)
{
    Fixture f;
    auto& editor = f.makeEditor();
    auto& dawPorts = Access::dawPortBox (editor);

    f.ports.extraInputs.add ({ "Late Port", "late-in" });
    for (int tick = 0; tick < AppEditor::listRefreshTicks; ++tick)
        editor.refresh();
    // A full round of refreshes in Audio mode leaves the hidden list at its four items.
    EXPECT_EQ (dawPorts.getNumItems(), 4);

    f.set (ids::mode, 1.0f);
    // A single refresh is enough after the switch: entering DAW mode updates the list without
    // waiting for the next periodic check.
    editor.refresh();
    EXPECT_EQ (dawPorts.getNumItems(), 5);
}

TEST (AppEditor, WithoutPortLayerOrSettingsOnlyNoneIsListedAndChoicesDoNothing)
{
    AppProcessor processor;
    // The empty context has no port layer and no settings, so the editor must cope without them
    // when it fills its lists and when a box is used.
    AppEditor editor (processor, {});
    editor.refresh();

    for (auto* box : { &Access::launchpadBox (editor), &Access::dawPortBox (editor) })
    {
        EXPECT_EQ (itemsOf (*box), juce::StringArray ("(None)"));
        EXPECT_EQ (box->getSelectedId(), 1);
        box->setSelectedId (1, juce::sendNotificationSync); // must not crash
    }
}

//==============================================================================
TEST (AppEditor, MeterOptionsShowInBothModesAndFollowTheParameters)
{
    Fixture f;
    auto& editor = f.makeEditor();
    auto& peakHold = Access::part<juce::ComboBox> (editor, "peakHoldBox");
    auto& clip = Access::part<juce::ComboBox> (editor, "clipBox");

    for (const float mode : { 0.0f, 1.0f })
    {
        f.set (ids::mode, mode);
        editor.refresh();
        EXPECT_TRUE (shownIn (editor, &peakHold)) << "mode " << mode;
        EXPECT_TRUE (shownIn (editor, &clip)) << "mode " << mode;
    }

    f.set (ids::peakHold, 2.0f);
    f.set (ids::clip, 1.0f);
    // No refresh comes between setting the parameters and reading the boxes: the boxes follow the
    // parameters directly.
    EXPECT_EQ (peakHold.getText(), "3 s");
    EXPECT_EQ (clip.getText(), "Latch");
    EXPECT_EQ (f.processor.getPeakHold(), PeakHold::threeSeconds);
    EXPECT_EQ (f.processor.getClipMode(), ClipMode::latch);

    // Now the other way, from the box to the processor. Item ids are one above the parameter's
    // value, so id 4 stands for value 3.
    peakHold.setSelectedId (4, juce::sendNotificationSync);
    clip.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (f.processor.getPeakHold(), PeakHold::untilCleared);
    EXPECT_EQ (f.processor.getClipMode(), ClipMode::live);
}

TEST (AppEditor, MonoButtonIsDisabledOnlyInTheStripsStyle)
{
    Fixture f;
    auto& editor = f.makeEditor();
    auto& mono = Access::part<MonoButton> (editor, "monoButton");

    // Every style in turn, and back from Strips to the one before it.
    for (const int style : { 0, 1, 2, 3, 4, 5, 4, 5, 0 })
    {
        // The sequence goes into Strips and out again, because the button must be enabled once
        // more afterwards and not just disabled on entry.
        f.set (ids::meterStyle, (float) style);
        editor.refresh();
        EXPECT_EQ (mono.isEnabled(), style != (int) MeterStyle::strips) << "style " << style;
        EXPECT_TRUE (mono.isVisible()) << "style " << style;
    }

    // A click toggles the switch in any other style; in Strips it keeps the saved state.
    const auto click = [&mono]
    {
        // The mouse calls go through the juce::Component base, where they are public.
        auto& component = static_cast<juce::Component&> (mono);
        const auto centre = mono.getLocalBounds().getCentre().toFloat();
        component.mouseDown (test::pressAt (mono, centre));
        component.mouseUp (test::pressAt (mono, centre));
    };

    // The switch is on before Strips is chosen. A click there must leave it on, and the same click
    // in style 0 must then turn it off.
    f.set (ids::monoSum, 1.0f);
    f.set (ids::meterStyle, 5.0f);
    editor.refresh();
    click();
    EXPECT_EQ (f.raw (ids::monoSum), 1);
    EXPECT_TRUE (mono.getToggleState());

    f.set (ids::meterStyle, 0.0f);
    editor.refresh();
    click();
    EXPECT_EQ (f.raw (ids::monoSum), 0);
}

TEST (AppEditor, APressOnAPreviewColumnClearsThatColumnsMeter)
{
    Fixture f;
    std::vector<int> cleared;
    // Set before makeEditor, which passes the context to the editor. The column numbers of the
    // calls are collected for the comparison.
    f.context.resetMeter = [&cleared] (int column)
    { cleared.push_back (column); };
    auto& editor = f.makeEditor();
    f.set (ids::orientation, 2.0f); // the preview stays upright: its columns are the upright ones
    editor.refresh();

    struct Press
    {
        juce::Point<float> at;
        int column; // -1: nothing to clear
    };
    // The grid covers x from 268 to 564 and y from 93 to 389, as 8 x 37 = 296. The column is the
    // whole part of (x - 268) / 37: 304.5 gives 0, 305 gives 1 and 563.5 gives 7.
    const Press presses[] = {
        { padCentre (0, 0).toFloat(), 0 },
        { padCentre (7, 0).toFloat(), 0 },
        { padCentre (3, 1).toFloat(), 1 },
        { padCentre (5, 4).toFloat(), 4 },
        { padCentre (0, 7).toFloat(), 7 },
        { { 268.0f, 93.0f }, 0 },          // the grid's first pixel
        { { 268.0f + 37.0f, 300.0f }, 1 }, // the first pixel of the second column
        { { 268.0f + 36.5f, 300.0f }, 0 }, // the gap between two pads belongs to the left one
        { { 563.5f, 388.5f }, 7 },         // the grid's last pixel
        { { 267.0f, 200.0f }, -1 },        // the backplate's rim
        { { 564.5f, 200.0f }, -1 },
        { { 400.0f, 92.0f }, -1 },
        { { 400.0f, 389.5f }, -1 },
        { { 342.0f, 73.0f }, -1 },  // an arrow cluster
        { { 100.0f, 300.0f }, -1 }, // the sidebar
    };

    for (const auto& press : presses)
    {
        cleared.clear();
        // Takes the component that lies under the point, as a real click would, and gives it the
        // press in its own coordinates.
        auto* target = editor.getComponentAt (press.at);
        ASSERT_NE (target, nullptr);
        target->mouseDown (test::pressAt (*target, target->getLocalPoint (&editor, press.at)));

        if (press.column >= 0)
            EXPECT_EQ (cleared, std::vector<int> { press.column }) << press.at.toString();
        else
            EXPECT_TRUE (cleared.empty()) << press.at.toString();
    }

    // Pressing a pad chooses no orientation.
    EXPECT_EQ (f.raw (ids::orientation), 2);

    // The pointer says where a press clears: not on the butterfly, which keeps no peak.
    auto* preview = editor.getComponentAt (padCentre (4, 4));
    EXPECT_EQ (preview->getMouseCursor(), juce::MouseCursor::PointingHandCursor);
    f.set (ids::meterStyle, 4.0f);
    editor.refresh();
    EXPECT_EQ (preview->getMouseCursor(), juce::MouseCursor::NormalCursor);
    // The style is still butterfly, but DAW mode shows the DAW grid, whose columns can be cleared,
    // so the pointing hand returns.
    f.set (ids::mode, 1.0f);
    editor.refresh();
    EXPECT_EQ (preview->getMouseCursor(), juce::MouseCursor::PointingHandCursor);
}

TEST (AppEditor, APressOnThePreviewWithoutAClearCallDoesNothing)
{
    // The context has no resetMeter here. The press must not call the empty function, which would
    // throw, and the normal cursor shows that there is nothing to click.
    Fixture f;
    auto& editor = f.makeEditor();
    auto* preview = editor.getComponentAt (padCentre (4, 4));
    ASSERT_NE (preview, nullptr);
    // Makes sure the press reaches the preview itself; on another component it would do nothing
    // and prove nothing.
    ASSERT_NE (dynamic_cast<PadPreview*> (preview), nullptr);

    preview->mouseDown (test::pressAt (*preview, preview->getLocalPoint (&editor, padCentre (4, 4).toFloat())));
    EXPECT_EQ (preview->getMouseCursor(), juce::MouseCursor::NormalCursor);
}
