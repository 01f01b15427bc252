/*
 * Explains the control under the mouse pointer in a floating panel, while a badge marks the mode
 * as on. Every 20 ms the timer reads the pointer position, climbs from the component found there
 * to a key, looks the key up in a fixed catalogue and falls back to a text chosen by component
 * type. One shared manager holds the badge, the panel and a plain pointer to the component it is
 * attached to, so it must be detached before that component is destroyed. The timer does nothing
 * until the manager is both enabled and attached, which may happen in either order.
 */
#include "App/TutorialMode.h"

#include <map>

namespace
{
// One catalogue entry as plain UTF-8 literals; the strings are converted once, when the map is
// built.
struct TutorialModeCatalogueRow
{
    const char* key;
    const char* title;
    const char* text;
};

// Brings stored and looked-up keys to one form, so both sides must pass through it. Inner spaces
// go too: "btn.Test Mode" becomes "btn.testmode", the same as the row written "btn.test mode".
juce::String tutorialModeNormalise (const juce::String& key)
{
    return key.trim().toLowerCase().removeCharacters (" \t\r\n");
}

// Builds the map on the first call and returns the same one afterwards, so the lookup every 20 ms
// converts no catalogue text again.
const std::map<juce::String, TutorialTip>& tutorialModeCatalogue()
{
    static const std::map<juce::String, TutorialTip> catalogue = []
    {
        const TutorialModeCatalogueRow rows[] = {
            { "tutorial.mode", "Tutorial Mode",
              "Tutorial Mode is ON (see the green badge at bottom-left).\n\nHover any control to open a "
              "teaching panel at the cursor. Turn off via Help → Tutorial Mode." },
            { "tutorial.masterclass", "Kavrino Masterclass",
              "Opens the complete Kavrino manual in your browser: projects, samples, synth, FX, GUI design, "
              "layers, macros, Playground testing, export, and shipping." },
            { "gui.testmode", "Test Mode",
              "Turns the GUI Designer into a live plugin. Knobs, pads, pattern grids, and transport run real "
              "audio and MIDI so you can hear and see exactly what end users will get." },
            { "gui.previewmode", "Preview Mode",
              "Quick interaction preview for buttons and toggles. Use Test Mode when you need full audio "
              "routing, pattern transport, and sample playback." },
            { "gui.patterngrid", "Pattern Grid",
              "Multi-lane sequencer for drums and arp data.\n\n• Drop samples on lane labels or the header "
              "DROP SAMPLES zone (auto-sorted by name)\n• Ctrl+click a cell to cycle ratchets\n• "
              "Double-click a cell for velocity, ratchet, octave, and pitch\n• Mixed lane modes: step bars, "
              "sample lanes, and drum gates in one grid" },
            { "gui.stepsequencer", "Step Sequencer",
              "Single-lane step editor linked to arp or custom parameters.\n\nDrag steps to set values. In "
              "Test Mode a green playhead shows the active step while the pattern transport is running." },
            { "gui.drumpad", "Drum Pad",
              "Drop WAV, AIFF, FLAC, OGG, or MP3 to assign a sample. Each pad maps to a MIDI note (C1–D#2 by "
              "default).\n\nLink Pattern Grid lanes with drum:0 … drum:15 to sequence this pad." },
            { "prop.control link", "Control Link",
              "Connects this UI control to a sampler, synth, FX, macro, browser, or runtime "
              "parameter.\n\nThis is the most important wiring step — without a Control Link, a knob is only "
              "decoration." },
            { "prop.controllink", "Control Link",
              "Connects this UI control to a sampler, synth, FX, macro, browser, or runtime "
              "parameter.\n\nThis is the most important wiring step — without a Control Link, a knob is only "
              "decoration." },
            { "prop.detune", "Detune",
              "Offsets oscillator pitch in cents for thickness and stereo width.\n\nTypical unison stacks "
              "use 5–15 cents per voice. Larger values create obvious detune effects." },
            { "prop.x", "X Position",
              "Horizontal position of this component on the plugin canvas, measured in pixels from the left "
              "edge." },
            { "prop.y", "Y Position",
              "Vertical position of this component on the plugin canvas, measured in pixels from the top "
              "edge." },
            { "prop.width", "Width", "Component width in pixels on the exported plugin interface." },
            { "prop.height", "Height", "Component height in pixels on the exported plugin interface." },
            { "prop.threshold", "Threshold",
              "Level where compression or limiting begins. Lower values catch more of the signal." },
            { "prop.ratio", "Ratio",
              "How strongly gain is reduced above the threshold (for example 4:1 means 4 dB in produces 1 dB "
              "out above threshold)." },
            { "prop.mix", "Mix",
              "Blend between dry and processed signal. 0% is fully dry, 100% is fully wet." },
            { "prop.master gain", "Master Gain", "Final output level for the FX chain or instrument bus." },
            { "prop.velocity / height", "Velocity / Height",
              "Step value for this cell. On drum lanes this is on/off velocity. On arp lanes the bar height "
              "represents the linked parameter amount." },
            { "prop.ratchet (repeats)", "Ratchet",
              "Number of fast repeats fired within one step (1–4). Use for rolls, hat fills, and trap-style "
              "stutters." },
            { "prop.octave shift", "Octave Shift",
              "Transposes the arp note at this step by whole octaves (-2 to +2)." },
            { "prop.pitch (semitones)", "Pitch Offset",
              "Fine pitch offset in semitones for this arp step (-12 to +12)." },
            { "prop.lane mode", "Lane Mode",
              "Step = bar height arp lane.\nSample = sample drop lane with gate cells.\nDrum = drum pad lane "
              "linked via drum:N." },
            { "fx.looppreview", "FX Loop Preview",
              "Drop an audio loop here and press Play to hear it through your full FX chain while you tweak "
              "knobs — no DAW required.\n\nStop ends preview. Adjust FX parameters in the right panel and "
              "hear changes in real time." },
            { "btn.play", "Play Transport",
              "Starts pattern or preview transport so you can hear the sequence and see the live playhead in "
              "Test Mode." },
            { "btn.stop", "Stop Transport", "Stops pattern transport and resets playback." },
            { "btn.test mode", "Test Mode",
              "Enables full plugin behaviour inside the GUI Designer: real audio, MIDI, pattern grids, and "
              "sample drops." },
        };

        std::map<juce::String, TutorialTip> made;
        // A later row replaces an earlier one whose key normalises alike. "prop.control link" and
        // "prop.controllink" end as one entry, which is harmless as their texts are equal. The
        // literals hold arrows, bullets and dashes, so they must be read as UTF-8.
        for (const auto& row : rows)
            made[tutorialModeNormalise (juce::String::fromUTF8 (row.key))] = {
                juce::String::fromUTF8 (row.title), juce::String::fromUTF8 (row.text)
            };
        return made;
    }();

    return catalogue;
}

// Property name by which a component states its own key; it is read in the key search and set on
// the badge.
const juce::Identifier tutorialKeyProperty{ "tutorialKey" };
} // namespace

//==============================================================================
juce::String getTutorialKey (const juce::Component* component)
{
    // Climbs from the component towards the root and stops at the first level that yields a key,
    // whether or not the catalogue knows it. A slider without key or ID inside a property row is
    // thus explained by the row.
    for (; component != nullptr; component = component->getParentComponent())
    {
        // Tested first, so an explicit key overrides whatever the component's type, text or ID
        // would give.
        if (component->getProperties().contains (tutorialKeyProperty))
            return component->getProperties()[tutorialKeyProperty].toString();

        if (dynamic_cast<const juce::PropertyComponent*> (component) != nullptr)
            return "prop." + component->getName();

        // A button without text falls through to its component ID and then to its parent, so an
        // icon button can still be explained.
        if (auto* button = dynamic_cast<const juce::Button*> (component))
            if (button->getButtonText().isNotEmpty())
                return "btn." + button->getButtonText();

        if (auto* label = dynamic_cast<const juce::Label*> (component))
            if (label->getText().isNotEmpty())
                return "label." + label->getText();

        if (component->getComponentID().isNotEmpty())
            return component->getComponentID();
    }

    return {};
}

// Tries the exact entry first and the generic property tip second. "prop.Mix" finds its own row,
// "prop.Colour" gets the generic text, and "btn.Colour" gets nothing, which leaves the choice of a
// fallback to the caller.
std::optional<TutorialTip> findTutorialTip (const juce::String& key)
{
    const auto normalised = tutorialModeNormalise (key);

    // An empty key means that no component up the chain had one.
    if (normalised.isEmpty())
        return std::nullopt;

    const auto& catalogue = tutorialModeCatalogue();

    if (const auto found = catalogue.find (normalised); found != catalogue.end())
        return found->second;

    // Tested on the normalised key, so the prefix matches in any case. It must stay after the
    // catalogue search, or it would hide the specific property rows.
    if (normalised.startsWith ("prop."))
        return TutorialTip{ "Property", "Adjust this value for the selected component or module.\n\n"
                                        "Changes are stored in the project and reflected in Playground "
                                        "and exported plugins." };

    return std::nullopt;
}

// Picks the text by the first matching type and always returns a tip with a title: where a button,
// a label or the last case has no text or name of its own, a fixed word stands in.
TutorialTip getComponentHelpText (const juce::Component& component)
{
    if (auto* button = dynamic_cast<const juce::Button*> (&component))
        return { button->getButtonText().isNotEmpty() ? button->getButtonText() : juce::String ("Button"),
                 "A clickable button in the Kavrino interface.\n\nIn the GUI Designer, assign a Control "
                 "Link so this button toggles or triggers a real plugin parameter or runtime action." };

    if (auto* label = dynamic_cast<const juce::Label*> (&component))
        return { label->getText().isNotEmpty() ? label->getText() : juce::String ("Label"),
                 "A text label on the plugin interface. Labels can display static text or be linked to "
                 "show parameter values." };

    if (dynamic_cast<const juce::Slider*> (&component) != nullptr)
        return { "Slider / Knob Control",
                 "A value control. In the GUI Designer this is usually a knob or fader linked to a "
                 "sampler, synth, or FX parameter via Control Link." };

    if (dynamic_cast<const juce::PropertyComponent*> (&component) != nullptr)
        return { component.getName(), "A property in the Kavrino inspector. Edit this value to change how "
                                      "the selected component or module behaves." };

    return { component.getName().isNotEmpty() ? component.getName() : juce::String ("UI Control"),
             "Kavrino interface control.\n\nHover related controls in the GUI Designer, FX Editor, or "
             "property panels to learn how each piece connects when building a professional plugin." };
}

//==============================================================================
void TutorialModeBadge::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff1a8f4a));
    g.fillRoundedRectangle (bounds, 6.0f);

    // The outline is moved in by half a pixel and made one pixel smaller: a badge of 160 by 26
    // gets one of 159 by 25. The lower limit of zero avoids negative sizes while the badge has no
    // bounds.
    const auto outline = bounds.translated (0.5f, 0.5f)
                             .withSize (juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                        juce::jmax (0.0f, bounds.getHeight() - 1.0f));
    g.setColour (juce::Colour (0xff3ecf6e));
    g.drawRoundedRectangle (outline, 6.0f, 1.5f);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (12.5f, juce::Font::bold));
    g.drawText ("Tutorial Mode ON", getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
namespace
{
// Made on each use: a font kept until static destruction would outlive the typeface cache.
juce::Font tutorialModeBodyFont() { return juce::Font (13.0f, juce::Font::plain); }
} // namespace

// Measures with the same font the panel paints with; the two must change together. The 52 pixels
// leave room for the title row and margins. A layout 60.2 high gives 61 + 52 = 113, one of 20
// gives 72 and is raised to 100, and one of 300 gives 352 and is cut to 320.
int TutorialMouseModal::heightForText (const juce::String& textToMeasure)
{
    juce::AttributedString attributed;
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (textToMeasure, tutorialModeBodyFont());

    juce::TextLayout layout;
    layout.createLayout (attributed, 372.0f);

    return juce::jlimit (100, 320, (int) std::ceil (layout.getHeight()) + 52);
}

juce::Rectangle<int> TutorialMouseModal::placePanel (juce::Point<int> p, int w, int h,
                                                     juce::Rectangle<int> area)
{
    // Starts below right of the pointer so that the panel does not cover it. Pointer (100, 100)
    // gives (120, 122).
    int x = p.x + 20, y = p.y + 22;

    if (! area.isEmpty())
    {
        // Each axis flips on its own. With a right edge of 1920, width 400 and pointer x 1600,
        // 1912 is less than 2020, so x becomes 1600 - 400 - 20 = 1180.
        if (area.getRight() - 8 < p.x + w + 20)
            x = p.x - w - 20;
        if (area.getBottom() - 8 < p.y + h + 22)
            y = p.y - h - 24;

        // A flip can overshoot the opposite edge, so the limits come last. In an area from 0 to
        // 600, pointer x 300 and width 400 flip to -120, which is then raised to 8.
        if (x < area.getX() + 8)
            x = area.getX() + 8;
        else if (x > area.getRight() - w - 8)
            x = area.getRight() - w - 8;

        if (y < area.getY() + 8)
            y = area.getY() + 8;
        else if (y > area.getBottom() - h - 8)
            y = area.getBottom() - h - 8;
    }

    return { x, y, w, h };
}

void TutorialMouseModal::placeAtAnchor()
{
    juce::Rectangle<int> area;

    // Without a display the area stays empty, and the panel is placed by the pointer offset alone.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (anchor))
        area = display->userArea;

    setBounds (placePanel (anchor, width, height, area));
}

// Called on each tick while a control is hovered, so it has to be repeatable: the text, size and
// position are refreshed, but the window is created only when there is none.
void TutorialMouseModal::showTip (const juce::String& titleToShow, const juce::String& textToShow,
                                  juce::Point<int> mousePosition)
{
    title = titleToShow;
    text = textToShow;
    anchor = mousePosition;
    width = 400;
    height = heightForText (text);

    // The flags let clicks and key presses pass the panel by, so it does not disturb work in the
    // window beneath it.
    if (! isOnDesktop())
        addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                      juce::ComponentPeer::windowIgnoresKeyPresses |
                      juce::ComponentPeer::windowHasDropShadow);

    // Reads the anchor, width and height, which therefore have to be set before.
    placeAtAnchor();
    setVisible (true);
    // False keeps the keyboard focus where it is, which matters because this runs on every tick.
    toFront (false);
    repaint();
}

void TutorialMouseModal::hideTip()
{
    // Ticks without a tip end here, so a hidden panel costs nothing further.
    if (! isVisible())
        return;

    setVisible (false);

    if (isOnDesktop())
        removeFromDesktop();
}

void TutorialMouseModal::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds()
                       .toFloat()
                       .translated (1.0f, 1.0f)
                       .withSize (juce::jmax (0.0f, (float) getWidth() - 2.0f),
                                  juce::jmax (0.0f, (float) getHeight() - 2.0f));

    g.setColour (juce::Colour (0xf0182030));
    g.fillRoundedRectangle (r, 10.0f);
    g.setColour (juce::Colour (0xff3ecf6e));
    g.drawRoundedRectangle (r, 10.0f, 2.0f);

    g.setColour (juce::Colour (0xff3ecf6e).withAlpha (0.35f));
    g.fillRect (r.withHeight (juce::jmin (4.0f, r.getHeight())));

    const auto ri = r.toNearestInt();
    // The title row takes 34 pixels, or less on a lower panel. The text starts 4 pixels below it,
    // and the remaining sizes are kept from going negative.
    const int head = juce::jmin (ri.getHeight(), 34);
    auto nonNegative = [] (int value) { return juce::jmax (0, value); };

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawText (title, ri.getX() + 14, ri.getY() + 8, nonNegative (ri.getWidth() - 28),
                nonNegative (head - 16), juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xffdce8f4));
    g.setFont (tutorialModeBodyFont());
    g.drawFittedText (text, ri.getX() + 14, ri.getY() + head + 4, nonNegative (ri.getWidth() - 28),
                      nonNegative (ri.getHeight() - head - 8), juce::Justification::topLeft, 1000);
}

//==============================================================================
TutorialModeManager& TutorialModeManager::getInstance()
{
    static TutorialModeManager instance;
    return instance;
}

TutorialModeManager::TutorialModeManager()
{
    // Both let the mouse through, so controls beneath them stay usable; tick() therefore has to
    // test their bounds itself.
    badge.setInterceptsMouseClicks (false, false);
    panel.setInterceptsMouseClicks (false, false);
    badge.getProperties().set (tutorialKeyProperty, "tutorial.mode");

    // Starting values only; showTip() replaces them before it makes the panel visible.
    panel.title = "Tutorial Mode";
    panel.text = "Move the mouse over any control to see what it does.";
    panel.anchor = {};
    panel.width = 400;
    panel.height = 140;
    panel.setAlwaysOnTop (true);
}

void TutorialModeManager::setEnabled (bool on)
{
    // Set before the badge is placed, because placeBadge() returns at once while the mode is off.
    enabled = on;
    badge.setVisible (on);

    if (on)
    {
        placeBadge();
        startTimer (20);
    }
    else
    {
        // Stopped before the panel is hidden, so no later tick brings it back.
        stopTimer();
        panel.hideTip();
    }
}

void TutorialModeManager::attach (juce::Component* component)
{
    // Not owned. Passing null only clears the pointer and leaves the badge with its present
    // parent; detach() is what removes it.
    attached = component;

    if (attached == nullptr)
        return;

    // Skipped when the same component is attached again. Adding the badge to a new parent takes it
    // out of the old one.
    if (badge.getParentComponent() != attached)
    {
        badge.setVisible (true);
        attached->addChildComponent (badge);
    }

    placeBadge();
}

void TutorialModeManager::detach()
{
    // Switches the mode off as well, so after a later attach() it stays off until setEnabled
    // (true) is called.
    setEnabled (false);
    badge.setVisible (false);

    // The badge belongs to the manager and outlives its parent, so it is taken out of it here.
    if (auto* parent = badge.getParentComponent())
        parent->removeChildComponent (&badge);

    attached = nullptr;
}

void TutorialModeManager::placeBadge()
{
    if (attached == nullptr || ! enabled)
        return;

    // Leaves 14 pixels free at the left and at the bottom: in a component 800 high the badge spans
    // 760 to 786. Placing it on each tick makes it follow resizing.
    badge.setBounds (14, attached->getHeight() - 40, 160, 26);
    // Without focus: the timer places it every 20 ms and would take the keyboard from any editor.
    badge.toFront (false);
}

// Tries the badge, then the panel, then the component under the pointer. Each case that shows a
// tip returns, and whatever falls through reaches the hide at the end.
void TutorialModeManager::tick()
{
    if (! enabled || attached == nullptr)
        return;

    placeBadge();

    const auto position = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    auto* topLevel = attached->getTopLevelComponent();

    // The badge and the panel take no clicks, so the search below never finds them.
    if (topLevel != nullptr && topLevel->getScreenBounds().contains (position))
    {
        if (badge.isShowing() && badge.getScreenBounds().contains (position))
        {
            const auto tip = findTutorialTip ("tutorial.mode").value_or (TutorialTip{});
            panel.showTip (tip.title, tip.text, position);
            return;
        }

        // The pointer is on the panel itself: the tip stays as it is and only the panel moves,
        // instead of switching to whatever control lies beneath.
        if (panel.isVisible() && panel.getScreenBounds().contains (position))
        {
            panel.anchor = position;
            panel.placeAtAnchor();
            return;
        }

        if (auto* hovered = juce::Desktop::getInstance().findComponentAt (position))
        {
            // The desktop search can hit another window of the program that overlaps this one.
            // Climbing to null means the component belongs to such a window, and it gets no tip.
            auto* walk = hovered;
            while (walk != nullptr && walk != attached && walk != topLevel)
                walk = walk->getParentComponent();

            if (walk != nullptr && dynamic_cast<juce::MenuBarComponent*> (hovered) == nullptr)
            {
                // The key may come from a parent, but the fallback describes the hovered
                // component. A "Play" button finds the "btn.play" row; a "Save" button has no row
                // and gets the generic button text titled "Save".
                const auto tip =
                    findTutorialTip (getTutorialKey (hovered)).value_or (getComponentHelpText (*hovered));
                panel.showTip (tip.title, tip.text, position);
                return;
            }
        }
    }

    // Reached when the pointer is outside the window, over a foreign component, on the menu bar
    // component or over nothing.
    panel.hideTip();
}
