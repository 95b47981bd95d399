// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AppEditor.h"

#include "device/MidiPorts.h"
#include "device/LaunchpadProtocol.h"
#include "processor/AppProcessor.h"
#include "ui/FontCompat.h"
#include "ui/HelpPanel.h"
#include "ui/TextHelpers.h"
#include "ui/Theme.h"

#include <algorithm>

namespace glow
{
namespace
{
    constexpr int kRefreshHz = 60;
    constexpr float kKnobSize = 96.0f;
    constexpr int kNoneId = 1;        // "(None)" in both device selectors
    constexpr int kFirstDeviceId = 2; // the device at index k has id k + 2

    // Sidebar geometry.
    constexpr int kSidebarTop = 37;
    constexpr int kSidebarInset = 14;
    constexpr int kLabelHeight = 14;
    constexpr int kLabelGap = 4;
    constexpr int kControlHeight = 28;
    constexpr int kMonoButtonWidth = 100;
    constexpr int kMonoButtonHeight = 40;

    // Picker geometry.
    constexpr int kContentInset = 16;
    constexpr int kPickerMarginX = 60;
    constexpr int kPickerMarginY = 40;
    constexpr float kArrowSize = 9.0f;
    constexpr float kArrowCornerRadius = 1.05f;

    /** Arrow direction (0 up, 1 right, 2 down, 3 left) of each slot of each edge's cluster; each
        cluster is the one before turned a quarter turn clockwise. */
    constexpr int kArrowDirs[4][4] = {
        { 0, 2, 3, 1 },
        { 1, 3, 0, 2 },
        { 3, 1, 0, 2 },
        { 0, 2, 1, 3 },
    };

    /** Each arrow sits 1.5 pixels towards its tip, by direction. */
    constexpr float kNudgeX[4] = { 0.0f, 1.5f, 0.0f, -1.5f };
    constexpr float kNudgeY[4] = { -1.5f, 0.0f, 1.5f, 0.0f };

    const juce::String kOpenQuote = juce::String::charToString ((juce::juce_wchar) 0x201C);
    const juce::String kCloseQuote = juce::String::charToString ((juce::juce_wchar) 0x201D);

    juce::Array<MidiPortInfo> outputsOf (const MidiPorts* ports)
    {
        return ports != nullptr ? ports->getAvailableOutputs() : juce::Array<MidiPortInfo> {};
    }

    juce::Array<MidiPortInfo> inputsOf (const MidiPorts* ports)
    {
        return ports != nullptr ? ports->getAvailableInputs() : juce::Array<MidiPortInfo> {};
    }

    juce::StringArray namesOf (const juce::Array<MidiPortInfo>& devices)
    {
        juce::StringArray names;
        for (const auto& device : devices)
            names.add (device.name);
        return names;
    }

    /** Fills a device selector with "(None)" and the devices, and selects the last device that
        matches (or "(None)"), all without notification. */
    template <typename Matches>
    void rebuildDeviceBox (juce::ComboBox& box, const juce::Array<MidiPortInfo>& devices, Matches&& matches)
    {
        box.clear (juce::dontSendNotification);
        box.addItem ("(None)", kNoneId);

        int selected = kNoneId;
        for (int k = 0; k < devices.size(); ++k)
        {
            box.addItem (devices.getReference (k).name, k + kFirstDeviceId);
            if (matches (devices.getReference (k)))
                selected = k + kFirstDeviceId;
        }

        box.setSelectedId (selected, juce::dontSendNotification);
    }

    juce::AttributedString centredText (float lineSpacing)
    {
        juce::AttributedString text;
        text.setJustification (juce::Justification::centred);
        if (lineSpacing > 0.0f)
            text.setLineSpacing (lineSpacing);
        return text;
    }
} // namespace

//==============================================================================
void setupSectionLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text.toUpperCase(), juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (fontcompat::defaultFont().withHeight (12.0f).withExtraKerningFactor (0.1f));
    label.setColour (juce::Label::textColourId, theme::c (theme::mutedInk));
}

void setupComboBox (juce::ComboBox& box, const juce::StringArray& items)
{
    for (int i = 0; i < items.size(); ++i)
        box.addItem (items[i], i + 1);

    box.setJustificationType (juce::Justification::centred);
}

juce::Point<float> unitVec (juce::Point<float> from, juce::Point<float> to)
{
    const auto delta = to - from;
    const float length = delta.getDistanceFromOrigin();
    return length > 0.0f ? delta / length : juce::Point<float>();
}

juce::Path makeArrowPath (float cx, float cy, float w, float h, int direction, float r)
{
    using P = juce::Point<float>;
    P tip, b1, b2;

    switch (direction)
    {
        case 0:
            tip = { cx, cy - h / 2 }, b1 = { cx - w / 2, cy + h / 2 }, b2 = { cx + w / 2, cy + h / 2 };
            break;
        case 1:
            tip = { cx + h / 2, cy }, b1 = { cx - h / 2, cy - w / 2 }, b2 = { cx - h / 2, cy + w / 2 };
            break;
        case 2:
            tip = { cx, cy + h / 2 }, b1 = { cx + w / 2, cy - h / 2 }, b2 = { cx - w / 2, cy - h / 2 };
            break;
        case 3:
            tip = { cx - h / 2, cy }, b1 = { cx + h / 2, cy + w / 2 }, b2 = { cx + h / 2, cy - w / 2 };
            break;
        default:
            return {};
    }

    juce::Path path;
    path.startNewSubPath (tip + unitVec (tip, b1) * r);

    const auto roundCorner = [&path, r] (P corner, P previous, P next)
    {
        path.lineTo (corner + unitVec (corner, previous) * r);
        path.quadraticTo (corner, corner + unitVec (corner, next) * r);
    };

    roundCorner (b1, tip, b2);
    roundCorner (b2, b1, tip);
    roundCorner (tip, b2, b1);
    path.closeSubPath();
    return path;
}

//==============================================================================
AppEditor::AppEditor (AppProcessor& p)
    : juce::AudioProcessorEditor (p)
    , processor (p)
    , audioTab (lookAndFeel, "Audio meter", theme::c (theme::accent))
    , mcuTab (lookAndFeel, "MCU meter", theme::c (theme::ink))
    , boostKnob (lookAndFeel, kKnobSize, {}, "dB")
    , monoButton (lookAndFeel)
{
    setLookAndFeel (&lookAndFeel);
    setSize (defaultWidth, defaultHeight);
    setInterceptsMouseClicks (true, true);

    setupSectionLabel (launchpadLabel, "Launchpad");
    addAndMakeVisible (launchpadLabel);
    launchpadBox.setJustificationType (juce::Justification::centred);
    refreshLaunchpadList();
    launchpadBox.onChange = [this]
    { chooseLaunchpad(); };
    addAndMakeVisible (launchpadBox);

    audioTab.onClick = [this]
    { setParameter (ids::mode, (int) Mode::audio); };
    mcuTab.onClick = [this]
    { setParameter (ids::mode, (int) Mode::daw); };
    addAndMakeVisible (audioTab);
    addAndMakeVisible (mcuTab);

    setupSectionLabel (mcuPortLabel, "Virtual MIDI Port");
    addAndMakeVisible (mcuPortLabel);
    mcuPortBox.setJustificationType (juce::Justification::centred);
    refreshMcuPortList();
    mcuPortBox.onChange = [this]
    { chooseMcuPort(); };
    addAndMakeVisible (mcuPortBox);

    auto& apvts = processor.getAPVTS();

    setupSectionLabel (styleLabel, "Style");
    addAndMakeVisible (styleLabel);
    setupComboBox (styleBox, { "Left", "Center", "Right", "Wide", "Butterfly" });
    addAndMakeVisible (styleBox);
    styleAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (apvts, ids::meterStyle, styleBox);

    setupSectionLabel (boostLabel, "Boost");
    addAndMakeVisible (boostLabel);
    addAndMakeVisible (boostKnob);
    boostAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, ids::boostDb, boostKnob);

    settingsButton.setButtonText ("Audio Settings...");
    settingsButton.onClick = [this]
    { processor.showSettings(); };
    addAndMakeVisible (settingsButton);

    monoButton.setButtonText ("Mono Sum");
    monoButton.setClickingTogglesState (true);
    addAndMakeVisible (monoButton);
    monoAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (apvts, ids::monoSum, monoButton);

    syncRadioButtons();
    startTimerHz (kRefreshHz);
}

AppEditor::~AppEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

//==============================================================================
int AppEditor::readInt (const char* parameterId) const
{
    return processor.getRawParameterAsInt (parameterId);
}

void AppEditor::setParameter (const char* parameterId, int value)
{
    processor.getAPVTS().getParameterAsValue (parameterId).setValue (value);
}

//==============================================================================
void AppEditor::refreshLaunchpadList()
{
    const auto* ports = processor.getMidiPorts();
    const auto devices = outputsOf (ports);
    auto names = namesOf (devices);

    // A box that was never built is built even for an empty list, so that it offers "(None)".
    if (names == lastLaunchpadNames && launchpadBox.getNumItems() > 0)
        return;

    lastLaunchpadNames = std::move (names);
    const auto current = ports != nullptr ? ports->getLaunchpadIdentifier() : juce::String();
    rebuildDeviceBox (launchpadBox, devices, [&current] (const MidiPortInfo& device)
                      { return device.identifier == current; });
}

void AppEditor::refreshMcuPortList()
{
    const auto devices = inputsOf (processor.getMidiPorts());
    auto names = namesOf (devices);

    if (names == lastMcuPortNames && mcuPortBox.getNumItems() > 0)
        return;

    lastMcuPortNames = std::move (names);
    const auto* settings = processor.getMcuSettings();
    const auto saved = settings != nullptr ? settings->getValue (settingsKeys::mcuPortName, {}) : juce::String();
    rebuildDeviceBox (mcuPortBox, devices, [&saved] (const MidiPortInfo& device)
                      { return device.name == saved; });
}

void AppEditor::chooseLaunchpad()
{
    auto* ports = processor.getMidiPorts();
    if (ports == nullptr)
        return;

    const int id = launchpadBox.getSelectedId();
    if (id == kNoneId)
    {
        ports->chooseLaunchpad ({});
        return;
    }

    // The list may have changed since the box was built: an index that no longer exists is ignored.
    const auto devices = ports->getAvailableOutputs();
    const int k = id - kFirstDeviceId;
    if (juce::isPositiveAndBelow (k, devices.size()))
        ports->chooseLaunchpad (devices.getReference (k).identifier);
}

void AppEditor::chooseMcuPort()
{
    auto* settings = processor.getMcuSettings();
    if (settings == nullptr)
        return;

    const int id = mcuPortBox.getSelectedId();
    if (id == kNoneId)
    {
        settings->setValue (settingsKeys::mcuPortName, juce::String());
    }
    else
    {
        const auto devices = inputsOf (processor.getMidiPorts());
        const int k = id - kFirstDeviceId;
        if (juce::isPositiveAndBelow (k, devices.size()))
            settings->setValue (settingsKeys::mcuPortName, devices.getReference (k).name);
    }

    settings->saveIfNeeded();
}

//==============================================================================
void AppEditor::syncRadioButtons()
{
    const auto mode = processor.getMode();
    audioTab.setActive (mode == Mode::audio);
    mcuTab.setActive (mode == Mode::daw);
}

void AppEditor::updateControlVisibility()
{
    const auto mode = processor.getMode();
    const int style = readInt (ids::meterStyle);

    if (mode == lastMode && style == lastStyle)
        return;

    lastMode = mode;
    lastStyle = style;
    const bool audio = (mode == Mode::audio);

    for (auto* control : std::initializer_list<juce::Component*> { &styleBox, &styleLabel, &boostKnob, &boostLabel, &settingsButton, &monoButton })
        control->setVisible (audio);

    mcuPortBox.setVisible (! audio);
    mcuPortLabel.setVisible (! audio);

    styleActiveLabels (audio);
    resized();
}

void AppEditor::styleActiveLabels (bool audio)
{
    const auto font = lookAndFeel.interFont (12.0f, 600).withExtraKerningFactor (0.1f);

    const auto style = [&font] (juce::Label& label)
    {
        label.setFont (font);
        label.setColour (juce::Label::textColourId, theme::c (theme::accent));
    };

    style (launchpadLabel);

    if (audio)
    {
        style (styleLabel);
        style (boostLabel);
    }
    else
    {
        style (mcuPortLabel);
    }
}

//==============================================================================
void AppEditor::placeSection (juce::Rectangle<int>& side, juce::Label& label, juce::Component& control)
{
    label.setBounds (side.removeFromTop (kLabelHeight));
    side.removeFromTop (kLabelGap);
    control.setBounds (side.removeFromTop (kControlHeight));
}

void AppEditor::resized()
{
    auto top = getLocalBounds().removeFromTop (topBarHeight);
    top.removeFromLeft (sidebarWidth);
    audioTab.setBounds (top.removeFromLeft (top.getWidth() / 2));
    mcuTab.setBounds (top);

    auto side = getLocalBounds().withTop (kSidebarTop).withWidth (sidebarWidth).reduced (kSidebarInset);
    placeSection (side, launchpadLabel, launchpadBox);

    if (processor.getMode() == Mode::daw)
    {
        side.removeFromTop (8);
        placeSection (side, mcuPortLabel, mcuPortBox);
        side.removeFromTop (8);
        warningsArea = side;
        return;
    }

    warningsArea = {};
    side.removeFromTop (14);
    placeSection (side, styleLabel, styleBox);

    const int kh = boostKnob.getPreferredHeight();
    const int kw = boostKnob.getPreferredWidth();
    const int block = kh + kLabelHeight + kLabelGap + kMonoButtonHeight;
    side.removeFromTop (std::max (8, (side.getHeight() - kControlHeight - block) / 2));

    boostLabel.setBounds (side.removeFromTop (kLabelHeight));
    side.removeFromTop (kLabelGap);

    const auto knobRow = side.removeFromTop (kh);
    boostKnob.setBounds (knobRow.getCentreX() - kw / 2, knobRow.getY(), kw, kh);

    monoButton.setBounds (side.getX() + (side.getWidth() - kMonoButtonWidth) / 2, side.getY(), kMonoButtonWidth, kMonoButtonHeight);
    side.removeFromTop (kMonoButtonHeight);

    settingsButton.setBounds (side.removeFromBottom (kControlHeight));
}

//==============================================================================
void AppEditor::timerCallback()
{
    updateControlVisibility();
    syncRadioButtons();
    refreshLaunchpadList();

    if (processor.getMode() == Mode::daw)
        refreshMcuPortList();

    repaint();
}

//==============================================================================
void AppEditor::paint (juce::Graphics& g)
{
    g.fillAll (theme::c (theme::paper));
    drawBrand (g, { 0, 0, sidebarWidth, topBarHeight });

    g.setColour (theme::c (theme::rule));
    g.fillRect (sidebarWidth, kSidebarTop, 1, std::max (0, getHeight() - kSidebarTop));

    moreHelpRect = {};

    if (! warningsArea.isEmpty())
        drawWarnings (g, warningsArea);

    const auto content = getLocalBounds().withTop (kSidebarTop).withTrimmedLeft (sidebarWidth).reduced (kContentInset);
    if (content.getWidth() < 60)
        return;

    const auto grid = content.reduced (kPickerMarginX, kPickerMarginY);
    if (grid.getWidth() < 8 || grid.getHeight() < 8)
        return;

    drawArrowClusters (g, content.toFloat(), grid.toFloat(), readInt (ids::orientation));
    drawMeterPreview (g, grid);
}

void AppEditor::paintOverChildren (juce::Graphics& g)
{
    const int w = getWidth();
    g.setColour (theme::c (theme::rule));
    g.fillRect ((w - sidebarWidth) / 2 + sidebarWidth, 0, 1, topBarHeight);

    if (audioTab.isActive())
        g.fillRect (sidebarWidth, 0, 1, topBarHeight);

    const auto active = (audioTab.isActive() ? audioTab : mcuTab).getBounds();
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
    const float x0 = ((float) area.getWidth() - (sw + 2.0f + nw)) * 0.5f + (float) area.getX();
    const auto y = (float) area.getY();
    const auto h = (float) area.getHeight();

    g.setColour (theme::c (theme::accent));
    g.drawText (slash, juce::Rectangle<float> (x0, y, sw + 1.0f, h), juce::Justification::centredLeft, false);

    g.setColour (theme::c (theme::ink));
    g.drawText (name, juce::Rectangle<float> (x0 + sw + 2.0f, y, nw + 4.0f, h), juce::Justification::centredLeft, false);
}

void AppEditor::drawWarnings (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto body = lookAndFeel.interFont (18.0f, 400);
    const auto bold = lookAndFeel.interFont (18.0f, 600);
    const auto title = lookAndFeel.interFont (22.0f, 600);
    const float lineH = body.getHeight() + 3.0f;
    const auto ink = theme::c (theme::ink);
    const auto accent = theme::c (theme::accent);

    auto requirement = centredText (3.0f);
    appendHighlighted (requirement, "MCU METER mode requires a VIRTUAL MIDI PORT.", body, bold, ink, accent);

    auto heading = centredText (0.0f);
    heading.append ("WARNINGS", title, ink);

    auto dawWarning = centredText (3.0f);
    appendHighlighted (dawWarning,
                       "Your DAW might claim the LAUNCHPAD for itself. Set the Control Surface to " + kOpenQuote + "None" + kCloseQuote + " to stop it.",
                       body,
                       bold,
                       ink,
                       accent);

    const auto x = (float) area.getX();
    const auto w = (float) area.getWidth();
    const float total = layoutHeight (requirement, w) + (layoutHeight (heading, w) + 2.0f + layoutHeight (dawWarning, w)) + lineH;
    const float gap = std::max (12.0f, ((float) area.getHeight() - 16.0f - total) * 0.5f);

    float y = (float) area.getY() + 16.0f;
    y += drawBlock (g, heading, x, y, w) + 2.0f;
    y += drawBlock (g, dawWarning, x, y, w);
    y += gap;
    y += drawBlock (g, requirement, x, y, w);
    y += gap;

    const juce::String link ("MORE HELP");
    const float tw = stringWidth (body, link);
    const float lx = (w - tw) * 0.5f + x;

    g.setFont (body);
    g.setColour (theme::c (theme::link));
    g.drawText (link, juce::Rectangle<float> (lx, y, tw + 2.0f, lineH), juce::Justification::left, false);

    const float underline = (lineH - body.getHeight()) * 0.5f + y + body.getAscent();
    g.fillRect (lx, underline + 1.5f, tw, 1.0f);

    moreHelpRect = { lx, y, tw, lineH };
}

void AppEditor::drawArrowClusters (juce::Graphics& g, juce::Rectangle<float> outer, juce::Rectangle<float> grid, int orientation)
{
    const int cell = std::min ((int) grid.getWidth() / 8, (int) grid.getHeight() / 8);
    const float gx = ((float) ((int) grid.getWidth() - 8 * cell)) * 0.5f + grid.getX();
    const float gy = ((float) ((int) grid.getHeight() - 8 * cell)) * 0.5f + grid.getY();
    const auto fcell = (float) cell;

    const juce::Point<float> centres[4] = {
        { gx + 2 * fcell, (outer.getY() + grid.getY()) * 0.5f },
        { (grid.getRight() + outer.getRight()) * 0.5f, gy + 2 * fcell },
        { gx + 6 * fcell, (grid.getBottom() + outer.getBottom()) * 0.5f },
        { (outer.getX() + grid.getX()) * 0.5f, gy + 6 * fcell },
    };

    const float span = 3.0f * fcell + 9.0f;
    const float thick = 9.0f;

    for (int e = 0; e < 4; ++e)
    {
        const bool selected = kEdgeToOrient[(size_t) e] == orientation;
        const bool horizontal = (e == 0 || e == 2);
        const float cx = centres[e].x;
        const float cy = centres[e].y;

        arrowHitRects[(size_t) e] = horizontal
                                        ? juce::Rectangle<float> (cx - span / 2 - 5, cy - thick / 2 - 9, span + 10, thick + 18)
                                        : juce::Rectangle<float> (cx - thick / 2 - 9, cy - span / 2 - 5, thick + 18, span + 10);

        juce::Point<float> slots[4];
        for (int i = 0; i < 4; ++i)
        {
            const float t = ((float) i - 1.5f) * fcell;
            slots[i] = horizontal ? juce::Point<float> (cx + t, cy) : juce::Point<float> (cx, cy + t);
        }

        if (selected)
        {
            const float size = 0.85f * fcell;
            g.setColour (theme::c (theme::accent));
            for (const auto& slot : slots)
                g.fillRoundedRectangle (juce::Rectangle<float> (size, size).withCentre (slot), 0.085f * size);
        }

        g.setColour (theme::c (selected ? theme::paper : theme::rule));
        for (int i = 0; i < 4; ++i)
        {
            const int d = kArrowDirs[e][i];
            g.fillPath (makeArrowPath (slots[i].x + kNudgeX[d], slots[i].y + kNudgeY[d], kArrowSize, kArrowSize, d, kArrowCornerRadius));
        }
    }
}

void AppEditor::drawMeterPreview (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto mode = processor.getMode();
    const int style = readInt (ids::meterStyle);
    const bool butterfly = (mode == Mode::audio && style == (int) MeterStyle::Butterfly);

    const int cell = std::min (area.getWidth() / 8, area.getHeight() / 8);
    const int size = 8 * cell;
    const int gx = area.getX() + (area.getWidth() - size) / 2;
    const int gy = area.getY() + (area.getHeight() - size) / 2;

    g.setColour (theme::c (theme::ink));
    g.fillRoundedRectangle ((float) (gx - 2), (float) (gy - 2), (float) (size + 4), (float) (size + 4), 5.0f);

    const auto paintPad = [&g, gx, gy, cell] (int r, int c, std::uint8_t b)
    {
        const auto x = (float) (gx + c * cell);
        const auto y = (float) (gy + r * cell);
        const auto fcell = (float) cell;
        const auto colour = Color::toScreenColour (b);

        g.setColour (colour);
        g.fillRoundedRectangle (x + 1, y + 1, fcell - 2, fcell - 2, 2.0f);

        if (b != 0)
        {
            g.setColour (colour.withAlpha (0.15f));
            g.fillRoundedRectangle (x - 1, y - 1, fcell + 2, fcell + 2, 3.0f);
        }
    };

    Grid8x8 pads {};

    if (mode == Mode::daw)
    {
        pads = processor.getDawGrid();
    }
    else if (butterfly)
    {
        pads = processor.getButterflyEngine().buildGrid (processor.getMeterEngine(), Orientation::BottomToTop, false);
    }
    else
    {
        // Level styles: each channel's meter, top cell first, in the style's columns.
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto cells = processor.getMeterEngine().getChannelState (ch).cells;
            const auto columns = meterColumns ((MeterStyle) style, ch);

            for (int r = 0; r < 8; ++r)
                for (int c = columns.first; c < columns.first + columns.count; ++c)
                    pads[(size_t) r][(size_t) c] = cells[(size_t) r];
        }
    }

    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            paintPad (r, c, pads[(size_t) r][(size_t) c]);
}

//==============================================================================
void AppEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const bool overLink = moreHelpRect.contains (p) || std::any_of (arrowHitRects.begin(), arrowHitRects.end(), [p] (const auto& r)
                                                                    { return r.contains (p); });

    setMouseCursor (overLink ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void AppEditor::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void AppEditor::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.position;

    if (moreHelpRect.contains (p))
    {
        openHelpDialog();
        return;
    }

    for (int edge = 0; edge < 4; ++edge)
    {
        if (arrowHitRects[(size_t) edge].contains (p))
        {
            setParameter (ids::orientation, kEdgeToOrient[(size_t) edge]);
            repaint();
            return;
        }
    }
}

void AppEditor::setUpHelpDialog (juce::DialogWindow::LaunchOptions& options)
{
    options.content.setOwned (std::make_unique<HelpPanel> (lookAndFeel).release());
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
    options.launchAsync();
}
} // namespace glow
