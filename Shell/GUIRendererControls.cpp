/*
 * Builds the knobs, faders, buttons and labels of the layout tree and wires them to the processor.
 * A loader reads its node, creates the control into the renderer's owned list, registers and
 * attaches it, and installs one callback chosen by the node's macro targets, role or link id.
 * Starting values are set without notification, so that showing a value doesn't count as a user
 * edit; later moves reach the processor directly or through the macro targets. Sliders share one
 * binding step, which needs their range set beforehand. The drum helpers let a newly built button
 * show the pattern the processor holds.
 */
#include "GUIRenderer.h"

#include "ExportClickableLabel.h"
#include "ExportedPluginProcessor.h"
#include "GUI/GuiLayoutTree.h"
#include "GUI/KButton.h"
#include "GUI/KFader.h"
#include "GUI/KKnob.h"
#include "Parameters/Identifiers.h"
#include "Parameters/MacroAutomation.h"
#include "Parameters/ParameterTables.h"

namespace
{

// Drops spaces, punctuation and case so that hand-typed captions compare equal: "Open
// Preset-Browser" becomes "openpresetbrowser". Text without ASCII letters or digits becomes empty.
juce::String reduceToRoleKey (const juce::String& text)
{
    return text.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789");
}

// Whole-text comparison in which spaces still count, which is why callers list both "presetNext"
// and "Preset Next".
bool equalsAnyIgnoreCase (const juce::String& text, std::initializer_list<const char*> names)
{
    for (auto* n : names)
        if (text.equalsIgnoreCase (n))
            return true;
    return false;
}

bool isDrumControlId (const juce::String& id)
{
    // The colon belongs to the prefix, so "drumRatchet:" does not cover "drumRatchetToggle:0:3"
    // and that form needs its own test.
    return id.startsWithIgnoreCase ("drumStep:") || id.startsWithIgnoreCase ("drumRatchet:") ||
           id.startsWithIgnoreCase ("drumRatchetToggle:") ||
           equalsAnyIgnoreCase (id, { "drumTransportPlay", "drumTransportStop", "drumSteps" });
}

// Matches generic font names such as "<Sans-Serif>", which stand for a default face and not for an
// installed typeface.
bool isPlaceholderTypeface (const juce::String& name) { return name.startsWith ("<") && name.endsWith (">"); }

double readPercentOrFraction (double v)
{
    // Values above 1 are read as percent: 75 gives 0.75, while exactly 1 stays the full range and
    // not one percent. Anything over 100 skips the division and is clamped to 1; negatives become
    // 0.
    if (v > 1.0 && v <= 100.0)
        v *= 0.01;
    return juce::jlimit (0.0, 1.0, v);
}
} // namespace

//==============================================================================
juce::Image findNodeImage (const ExportedPluginProcessor& processor, const juce::ValueTree& node,
                           const juce::Identifier& nameProperty, const juce::Identifier& pathProperty,
                           float* scale)
{
    // Set before the lookup so that the caller gets a usable factor on every path, also when
    // neither source yields an image.
    if (scale != nullptr)
        *scale = 1.0f;

    if (const auto* named = processor.findImage (node.getProperty (nameProperty).toString()))
    {
        // A zero or negative scale would collapse the frame height that loadKnob multiplies by it,
        // so it counts as 1.
        if (scale != nullptr)
            *scale = named->scale > 0.0f ? named->scale : 1.0f;
        return named->image;
    }

    return loadImageFromPathProperty (node, pathProperty);
}

juce::String readPanelTarget (const juce::ValueTree& node)
{
    // The order of the keys is their priority: with both "openPanelId" and "panelId" set, the
    // former wins. A value of blanks counts as empty and the search goes on.
    for (auto* key :
         { "opensPanelId", "openPanelId", "targetPanelId", "panelTargetId", "panelTarget", "panelId" })
        if (const auto text = node.getProperty (juce::Identifier (key)).toString().trim(); text.isNotEmpty())
            return text;
    return {};
}

bool isMacroControlNode (const juce::ValueTree& node) { return getMacroTargetCount (node) > 0; }

bool linksOnOffParameter (const juce::String& linkId, const juce::String& resolvedId)
{
    // Searches the whole table by display name before trying identifiers, so a text that is one
    // parameter's name and another's identifier resolves to the former. Both comparisons are
    // case-sensitive; -1 means no match.
    const auto indexOf = [] (const juce::String& id)
    {
        if (id.isEmpty())
            return -1;
        for (int i = 0; i < kPresetParameterCount; ++i)
            if (getParameterDisplayName (i) == id)
                return i;
        for (int i = 0; i < kPresetParameterCount; ++i)
            if (getParameterIdentifier (i).toString() == id)
                return i;
        return -1;
    };

    // The link id as written takes precedence; the resolved id is consulted when the first finds
    // no parameter.
    auto index = indexOf (linkId);
    if (index < 0)
        index = indexOf (resolvedId);
    return index >= 0 && getParameterKind (index) == kParameterKindSwitch;
}

bool isPresetSelectId (const juce::String& linkId)
{
    return linkId == "Preset Select" || linkId == "presetSelect" || resolveLinkId (linkId) == "presetSelect";
}

ControlRoles ControlRoles::of (const juce::String& linkId, const juce::ValueTree& node)
{
    ControlRoles roles;
    roles.previousPreset =
        equalsAnyIgnoreCase (linkId, { "presetPrevious", "previousPreset", "prevPreset", "Preset Previous" });
    roles.nextPreset = equalsAnyIgnoreCase (linkId, { "presetNext", "nextPreset", "Preset Next" });

    // Caption and name are compared in reduced form, whereas the link id keeps its spaces and
    // punctuation and ignores case alone.
    const auto text = reduceToRoleKey (node.getProperty (IDs::text).toString());
    const auto name = reduceToRoleKey (node.getProperty (IDs::name).toString());

    // Entries must be written in reduced form, lower case without spaces, because contains()
    // compares exactly; "openPresetBrowser" in this list could not match.
    static const juce::StringArray presetKeys{ "presetbrowser", "presetbrowsertoggle", "togglepresetbrowser",
                                               "openpresetbrowser", "showpresetbrowser" };
    static const juce::StringArray expansionKeys{ "expansionbrowser",       "expansionbrowsertoggle",
                                                  "toggleexpansionbrowser", "openexpansionbrowser",
                                                  "showexpansionbrowser",   "expansions" };

    // A stepping link id outranks the caption: a button linked to "presetNext" but named "Preset
    // Browser" steps presets and does not open the browser.
    roles.presetBrowserToggle = ! roles.previousPreset && ! roles.nextPreset &&
                                (equalsAnyIgnoreCase (linkId, { "presetBrowserToggle", "togglePresetBrowser",
                                                                "openPresetBrowser", "showPresetBrowser" }) ||
                                 presetKeys.contains (text) || presetKeys.contains (name));

    roles.expansionBrowserToggle =
        equalsAnyIgnoreCase (linkId, { "expansionBrowserToggle", "toggleExpansionBrowser",
                                       "openExpansionBrowser", "showExpansionBrowser" }) ||
        expansionKeys.contains (text) || expansionKeys.contains (name);

    // Filled independently of the flags above, so several roles can be set at once; the loaders
    // settle this by the order of their branches.
    roles.panelTarget = readPanelTarget (node);
    return roles;
}

//==============================================================================
void GUIRenderer::loadKnob (const juce::ValueTree& node)
{
    float scale = 1.0f;
    const auto image = findNodeImage (processor, node, IDs::stripImageName, IDs::stripImagePath, &scale);

    // Without a frame height, the node's own height is taken as the height of one strip frame, and
    // 1 when that is missing too.
    const auto frameHeight = (double) node.getProperty (IDs::frameHeight, node.getProperty (IDs::h, 1));
    // Frame height is given in design units while the strip may be stored at a higher resolution:
    // 64 at scale 2 gives 128 image pixels. Results below 2, negative ones included, become 1.
    auto framePixels = juce::roundToInt (scale * frameHeight);
    if (framePixels < 2)
        framePixels = 1;

    auto* knob = own (new KKnob (image, framePixels, (float) node.getProperty (IDs::opacity, 1.0),
                                 (float) node.getProperty (IDs::rotaryStartAngle, -135.0),
                                 (float) node.getProperty (IDs::rotarySweepAngle, 270.0)));
    knob->setName ("Knob");

    const bool hardStops = node.getProperty (IDs::knobHardStops, false);
    double start = 0.0, stop = 1.0;

    if (hardStops)
    {
        // Stops may be stored as percent or fraction: 25 and 75 give the range 0.25 to 0.75.
        start = readPercentOrFraction (node.getProperty (IDs::knobHardStart, 0.0));
        stop = readPercentOrFraction (node.getProperty (IDs::knobHardStop, 1.0));
        // Stops entered in reverse order are exchanged, since the range needs its lower end first.
        if (stop < start)
            std::swap (start, stop);
        // Equal stops would give an empty range, so they are spread slightly: 0.5 and 0.5 become
        // 0.5 to 0.5001. At 1.0 the cap leaves no gap, and the next step handles that.
        if (stop - start < 0.0001)
            stop = juce::jmin (1.0, start + 0.0001);
        // Stops that meet at the top would leave no room to move; open the range downwards instead.
        if (stop - start < 0.0001)
            start = stop - 0.0001;
    }

    knob->setStopAtEnd (hardStops);
    knob->setRange (start, juce::jmax (start, stop), 0.0);
    // A node with neither macro targets nor a link id keeps this design value, because bindSlider
    // returns without setting another.
    knob->setValue (juce::jlimit (start, stop, (double) node.getProperty (IDs::componentValue, start)),
                    juce::dontSendNotification);

    registerComponent (knob, node);
    attachToParent (knob, node);
    bindSlider (*knob, node, true);
}

void GUIRenderer::loadFader (const juce::ValueTree& node)
{
    const auto image = findNodeImage (processor, node, IDs::faderImageName, IDs::faderImagePath);

    auto* fader = own (new KFader (image, (float) node.getProperty (IDs::opacity, 1.0)));
    fader->setName ("Fader");
    // The range must be in place before bindSlider, which reads it and sets the value within it.
    fader->setRange (0.0, 1.0, 0.0);

    registerComponent (fader, node);
    attachToParent (fader, node);
    bindSlider (*fader, node, false);
}

// Gives the slider its starting value and its change callback. A macro control drives its list of
// targets, a linked one writes a single processor value, and one with neither is left without a
// callback. The last argument selects the knob's handling of a restricted range.
void GUIRenderer::bindSlider (juce::Slider& slider, const juce::ValueTree& node, bool isKnob)
{
    const auto linkId = translateLegacyLinkId (node.getProperty (IDs::linkID).toString());
    const auto range = slider.getRange();

    if (isMacroControlNode (node))
    {
        // A macro without a link still gets an id of its own, built from its index: compIndex 7
        // gives "macro:7".
        slider.setComponentID (linkId.isNotEmpty()
                                   ? linkId
                                   : "macro:" + juce::String ((int) node.getProperty (IDs::compIndex, 0)));

        // The macro's position comes from the layout and not from the processor. With no stored
        // value a knob starts at its lower stop and a fader at the middle; clipping then keeps
        // either inside its range.
        const auto value = isKnob ? (double) node.getProperty (IDs::componentValue, range.getStart())
                                  : (double) node.getProperty (IDs::componentValue, 0.5);
        slider.setValue (range.clipValue (value), juce::dontSendNotification);

        if ((bool) node.getProperty (IDs::macroAutomationEnabled, false))
            addMacroAutomation (node, slider);

        // The callback holds a deep copy of the node, so later edits of the layout tree do not
        // change its targets. The slider may be captured by reference because it stores the
        // callback itself.
        slider.onValueChange = [this, &slider, macroNode = node.createCopy()]
        { applyMacroTargets (macroNode, (float) slider.getValue(), macros.now(), true); };
        // A macro's own link id serves as component id here and is not written as a parameter, so
        // the code below must not run for it.
        return;
    }

    const auto resolved = resolveLinkId (linkId);
    if (resolved.isEmpty())
        return;

    slider.setComponentID (resolved);

    // The design value is handed over as the fallback for the processor lookup, limited to the
    // range of a control value.
    const auto fallback = juce::jlimit (0.0f, 1.0f, (float) node.getProperty (IDs::componentValue, 0.5));
    const auto stored = (double) processor.getControlValue (resolved, fallback);

    if (isKnob)
    {
        // With stops at 0.25 and 0.75, a stored 0.9 is shown as 0.75 and written back, so that
        // sound and display agree. The tolerance avoids writes for mere float rounding, such as a
        // stop of 0.1 that reads back slightly higher.
        const auto shown = range.clipValue (stored);
        slider.setValue (shown, juce::dontSendNotification);
        if (std::abs (shown - stored) > 0.00001)
            processor.setControlValue (resolved, (float) shown);
    }
    else
    {
        slider.setValue (stored, juce::dontSendNotification);
    }

    slider.onValueChange = [this, &slider, resolved]
    { processor.setControlValue (resolved, (float) slider.getValue()); };
}

//==============================================================================
bool GUIRenderer::processorHasDrumState() const
{
    // A running transport or a step count other than the full number already counts as state,
    // which saves the scan of all cells.
    if (processor.isDrumTransportPlaying() ||
        processor.getDrumStepCount() != ExportedPluginProcessor::numDrumSteps)
        return true;

    // One set step or nonzero ratchet in the grid is enough. A ratchet of 1 counts here, although
    // a ratchet toggle shows as on from 2 upwards.
    for (int pad = 0; pad < ExportedPluginProcessor::numDrumPads; ++pad)
        for (int step = 0; step < ExportedPluginProcessor::numDrumSteps; ++step)
            if (processor.getDrumStep (pad, step) || processor.getDrumRatchet (pad, step) != 0)
                return true;

    return false;
}

bool GUIRenderer::readProcessorDrumState (const juce::String& linkId, bool fallback) const
{
    const auto cell = [&linkId] (int& pad, int& step)
    {
        // "drumStep:2:5" splits into three parts and gives pad 2, step 5. Any other number of
        // parts is rejected, and the caller then ends at its fallback.
        const auto parts = juce::StringArray::fromTokens (linkId, ":", "");
        if (parts.size() != 3)
            return false;
        pad = parts[1].getIntValue();
        step = parts[2].getIntValue();
        return true;
    };

    int pad = 0, step = 0;

    if (linkId.equalsIgnoreCase ("drumTransportPlay"))
        return processor.isDrumTransportPlaying();
    if (linkId.startsWithIgnoreCase ("drumStep:") && cell (pad, step))
        return processor.getDrumStep (pad, step);
    if (linkId.startsWithIgnoreCase ("drumRatchetToggle:") && cell (pad, step))
        return processor.getDrumRatchet (pad, step) > 1;

    // Ids with no readable on/off state here, such as "drumTransportStop", "drumSteps" and
    // "drumRatchet:" cells, keep the state the caller passed in.
    return fallback;
}

void GUIRenderer::loadButton (const juce::ValueTree& node)
{
    const auto onImage = findNodeImage (processor, node, IDs::onImageName, IDs::onImagePath);
    const auto offImage = findNodeImage (processor, node, IDs::offImageName, IDs::offImagePath);
    const auto opacity = juce::jlimit (0.0f, 1.0f, (float) node.getProperty (IDs::opacity, 1.0));

    const auto linkId = translateLegacyLinkId (node.getProperty (IDs::linkID).toString());
    const auto resolved = resolveLinkId (linkId);
    const auto roles = ControlRoles::of (linkId, node);
    const bool isPanelButton = roles.panelTarget.isNotEmpty();
    const bool isDrum = isDrumControlId (linkId);
    const bool isMacro = isMacroControlNode (node);
    // Panel, switch and drum buttons must hold their state even if the node doesn't ask for it,
    // because their callbacks send the toggle state onwards.
    const bool latching = (bool) node.getProperty (IDs::toggle, false) || isPanelButton ||
                          linksOnOffParameter (linkId, resolved) || isDrum;

    juce::Button* button = nullptr;

    // Both images are needed to show the two states; with either one missing, a plain text button
    // stands in.
    if (onImage.isValid() && offImage.isValid())
    {
        button = new KButton (onImage, offImage, latching, opacity);
    }
    else
    {
        auto title = node.getProperty (IDs::name).toString();
        if (title.isEmpty())
            title = node.getProperty (IDs::text).toString();
        if (title.isEmpty())
            title = "Button";

        button = new juce::TextButton (title);
        button->setClickingTogglesState (latching || roles.presetBrowserToggle ||
                                         roles.expansionBrowserToggle || isPanelButton);
    }

    button->setAlpha (opacity);
    ownedComponents.add (button);

    // Buttons carry the link id before resolving, unlike linked sliders, which carry the resolved
    // id. The stop button below finds the play button by this id.
    if (linkId.isNotEmpty())
        button->setComponentID (linkId);

    registerComponent (button, node);
    attachToParent (button, node);

    // Capturing this reference binds the callbacks to the button object and not to the local
    // pointer, which is gone when they run.
    auto& b = *button;
    const auto sendState = [this, &b] (const juce::String& id)
    { processor.setControlValue (id, b.getToggleState() ? 1.0f : 0.0f); };

    // The first matching branch decides the whole behaviour, so the order is the priority: macro
    // targets beat every role, and a drum id with a panel target acts as a panel button.
    if (isMacro)
    {
        b.setToggleState ((double) node.getProperty (IDs::componentValue, 0.0) > 0.5,
                          juce::dontSendNotification);
        b.onClick = [this, &b, macroNode = node.createCopy()]
        { applyMacroTargets (macroNode, b.getToggleState() ? 1.0f : 0.0f, macros.now(), true); };
    }
    else if (roles.presetBrowserToggle)
    {
        b.onClick = [this, &b] { togglePresetBrowser (&b); };
    }
    else if (roles.previousPreset)
    {
        b.onClick = [this] { stepPreset (-1); };
    }
    else if (roles.nextPreset)
    {
        b.onClick = [this] { stepPreset (+1); };
    }
    else if (roles.expansionBrowserToggle)
    {
        b.onClick = [this, &b] { toggleExpansionBrowser (&b); };
    }
    else if (isPanelButton)
    {
        b.setToggleState (isPanelVisible (roles.panelTarget), juce::dontSendNotification);
        b.onClick = [this, &b, target = roles.panelTarget, resolved, sendState]
        {
            // The toggle state is passed as the wanted visibility, not as a request to flip the
            // current one. A linked parameter then follows the same state.
            setPanelVisible (target, b.getToggleState(), &b);
            if (resolved.isNotEmpty())
                sendState (resolved);
        };
    }
    else if (isDrum)
    {
        const bool designState =
            (double) node.getProperty (IDs::componentValue, node.getProperty (IDs::toggleState, false)) > 0.5;

        // Reopening the window must not wipe a pattern or stop a transport the processor already has.
        if (processorHasDrumState())
        {
            b.setToggleState (readProcessorDrumState (linkId, designState), juce::dontSendNotification);
        }
        else
        {
            b.setToggleState (designState, juce::dontSendNotification);
            sendState (linkId);
        }

        b.onClick = [this, &b, linkId, sendState]
        {
            // Play, step and ratchet buttons send their state as it is; stop is a momentary
            // command and takes the path below.
            if (! linkId.equalsIgnoreCase ("drumTransportStop"))
            {
                sendState (linkId);
                return;
            }

            // Stop sends 1 whatever its toggle state, then releases itself so that it does not
            // stay lit.
            processor.setControlValue (linkId, 1.0f);
            b.setToggleState (false, juce::dontSendNotification);

            // Every play button in the layout is switched off, since a design may hold several. No
            // notification is sent, as that would run their click callbacks and write to the
            // processor again.
            for (auto* c : ownedComponents)
                if (auto* other = dynamic_cast<juce::Button*> (c);
                    other != nullptr && other->getComponentID().equalsIgnoreCase ("drumTransportPlay"))
                    other->setToggleState (false, juce::dontSendNotification);
        };
    }
    else if (resolved.isNotEmpty())
    {
        // An existing toggleState wins even when false: false with a componentValue of 1 means
        // off. Without it, any nonzero componentValue means on, and with neither the button starts
        // off.
        const bool designOn = node.hasProperty (IDs::toggleState)
                                  ? (bool) node.getProperty (IDs::toggleState)
                                  : node.hasProperty (IDs::componentValue) &&
                                        (double) node.getProperty (IDs::componentValue) != 0.0;
        b.setToggleState (processor.getControlValue (resolved, designOn ? 1.0f : 0.0f) > 0.5f,
                          juce::dontSendNotification);
        b.onClick = [resolved, sendState] { sendState (resolved); };
    }
}

//==============================================================================
void GUIRenderer::loadLabel (const juce::ValueTree& node)
{
    // A componentValue takes precedence over toggleState; the latter is merely the default, read
    // as 1 or 0.
    const auto state = (float) node.getProperty (
        IDs::componentValue, (bool) node.getProperty (IDs::toggleState, false) ? 1.0 : 0.0);
    // The captured node shares its data with the layout tree, unlike the macro callbacks' copies,
    // so the text properties are read afresh at each call. With dynamic text, 0.5 still gives the
    // off text.
    const auto textFor = [node] (float x)
    {
        if ((bool) node.getProperty (IDs::dynamicTextEnabled, false))
            return x > 0.5f ? node.getProperty (IDs::dynamicTextOn, "On").toString()
                            : node.getProperty (IDs::dynamicTextOff, "Off").toString();
        return node.getProperty (IDs::text, "Label").toString();
    };

    auto* label = own (new ExportClickableLabel ({}, textFor (state)));

    juce::Font font ((float) node.getProperty (IDs::fontHeight, 14.0), juce::Font::plain);
    if (const auto typeface = node.getProperty (IDs::labelTypeface).toString();
        typeface.isNotEmpty() && ! isPlaceholderTypeface (typeface))
        font.setTypefaceName (typeface);

    label->setFont (font);
    // Long text is squeezed to as little as a tenth of its width before it gets cut off.
    label->setMinimumHorizontalScale (0.1f);
    label->setColour (juce::Label::textColourId,
                      readColourProperty (node, IDs::textColor, juce::Colour (0xffffffff)));
    label->setJustificationType (juce::Justification::centred);

    const auto linkId = translateLegacyLinkId (node.getProperty (IDs::linkID).toString());
    const auto resolved = resolveLinkId (linkId);
    const auto roles = ControlRoles::of (linkId, node);

    if (linkId.isNotEmpty())
        label->setComponentID (linkId);

    auto& l = *label;

    // Follows the priority of the buttons' roles, without macro or drum branches. A label has no
    // toggle state to keep in step, so null is passed as the source button.
    if (roles.presetBrowserToggle)
        l.onClick = [this] { togglePresetBrowser (nullptr); };
    else if (roles.previousPreset)
        l.onClick = [this] { stepPreset (-1); };
    else if (roles.nextPreset)
        l.onClick = [this] { stepPreset (+1); };
    else if (roles.expansionBrowserToggle)
        l.onClick = [this] { toggleExpansionBrowser (nullptr); };
    else if (roles.panelTarget.isNotEmpty())
        l.onClick = [this, &l, target = roles.panelTarget, resolved, textFor]
        {
            const bool shown = isPanelVisible (target);
            setPanelVisible (target, ! shown, nullptr);
            // Visibility is read again after the request, so text and parameter report the panel's
            // actual state and do not assume that the change took effect.
            const bool nowShown = isPanelVisible (target);
            l.setText (textFor (nowShown ? 1.0f : 0.0f), juce::dontSendNotification);
            if (resolved.isNotEmpty())
                processor.setControlValue (resolved, nowShown ? 1.0f : 0.0f);
        };
    else if (resolved.isNotEmpty())
        l.onClick = [this, resolved]
        {
            // Flips around the midpoint: a value of 0.5 or less becomes 1, anything above becomes
            // 0. The refresh afterwards is needed because this callback does not update the label
            // or other controls on the same value.
            processor.setControlValue (resolved,
                                       processor.getControlValue (resolved, 0.0f) <= 0.5f ? 1.0f : 0.0f);
            refreshFromProcessor();
        };

    registerComponent (label, node);
    attachToParent (label, node);
}

//==============================================================================
void GUIRenderer::addMacroAutomation (const juce::ValueTree& node, juce::Slider& control)
{
    macros.addMacroAutomation (node, control);
}

// The time must come from the clock of macros.now(), as in the control callbacks. Those pass true
// for allowDelay and ignore the result.
bool GUIRenderer::applyMacroTargets (const juce::ValueTree& macroNode, float value, double now,
                                     bool allowDelay)
{
    return macros.applyMacroTargets (macroNode, value, now, allowDelay);
}
