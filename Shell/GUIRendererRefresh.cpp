/*
 * Copies the processor's state into the controls of the window, on every timer tick, after a
 * change message and after a preset step. Each registered control is looked up by its link id, and
 * the kind of component decides how the value is read and shown. Preset and expansion selectors
 * take a separate path, because their items stand for choices and not for a value between 0 and 1.
 * Controls are set without notification, so a refresh does not come back as a user edit.
 */
#include "GUIRenderer.h"

#include "ExportedPluginProcessor.h"
#include "Parameters/Identifiers.h"
#include "Parameters/LinkIDs.h"
#include "RendererDropDowns.h"
#include "RendererMeterLoaders.h"
#include "RuntimeViews.h"

#include <cmath>

namespace
{
/** The preset name an item of a preset selector shows, without its category, favourite mark and rating. */
juce::String presetNameOfItem (const juce::String& itemText)
{
    auto text = itemText.trim();

    // The category goes first, so that a mark or rating is looked for only in what is left: "Bass
    // / * Deep (4/5)" becomes "* Deep (4/5)", then "Deep (4/5)", then "Deep".
    if (text.contains (" / "))
        text = text.fromLastOccurrenceOf (" / ", false, false).trim();

    if (text.startsWith ("* "))
        text = text.substring (2).trim();

    // Only a last bracket containing "/5" is cut, so a name such as "Deep (Live)" keeps its
    // bracket.
    if (text.contains (" (") && text.endsWith (")"))
        if (const auto suffix = text.fromLastOccurrenceOf (" (", true, false); suffix.contains ("/5"))
            text = text.upToLastOccurrenceOf (" (", false, false).trim();

    return text;
}
} // namespace

//==============================================================================
void GUIRenderer::timerCallback()
{
    // Pending macro writes are sent before control values are read back in the same tick, and
    // visibility is worked out after the refresh.
    updateAutomatedMacroControls();
    sendDuePendingWrites();
    meterLoaders->animateAnalyzers();
    refreshFromProcessor();
    updateVisibility();
    keepBrowsersOnTop();
}

void GUIRenderer::updateAutomatedMacroControls() { macros.updateAutomatedMacroControls(); }

void GUIRenderer::sendDuePendingWrites() { macros.sendDuePendingWrites(); }

void GUIRenderer::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &processor)
        return;

    // A change message syncs the runtime views in full, which a timer tick does not do; the
    // controls then follow as in a tick.
    runtimeViews->syncAllFromProcessor();
    refreshFromProcessor();
}

//==============================================================================
void GUIRenderer::refreshFromProcessor()
{
    runtimeViews->refreshFromProcessor();

    for (const auto& reg : registrations)
        if (reg.component != nullptr)
            refreshControlValue (reg.component, reg.node);

    // The empty name makes the selectors follow the name held in the processor's active preset
    // state.
    syncPresetSelectors ({});

    if (const int expansion = processor.getCurrentExpansionIndex(); expansion >= 0)
    {
        for (auto* selector : expansionSelectors)
        {
            // An open popup is left alone so that the selection does not move while the user is
            // choosing.
            if (selector == nullptr || selector->isPopupActive() || selector->getNumItems() < 1)
                continue;

            // A short list is clamped to its last item: expansion 5 in a selector with three items
            // selects index 2.
            const int index = juce::jmin (expansion, selector->getNumItems() - 1);
            if (selector->getSelectedItemIndex() != index)
                selector->setSelectedItemIndex (index, juce::dontSendNotification);
        }
    }
}

void GUIRenderer::refreshControlValue (juce::Component* component, const juce::ValueTree& node)
{
    // The node's link id wins over the component id; with neither there is nothing to read.
    auto id = translateLegacyLinkId (node.getProperty (IDs::linkID).toString());
    if (id.isEmpty())
        id = component->getComponentID();
    if (id.isEmpty() || isMacroLinkID (id))
        return;

    // These selectors are synced by refreshFromProcessor itself; the combo box branch below would
    // wrongly scale their index as a 0 to 1 value.
    if (isMacroControlNode (node) || isPresetSelectId (id) || isExpansionSelectId (id))
        return;

    if (const auto roles = ControlRoles::of (id, node);
        roles.presetBrowserToggle || roles.expansionBrowserToggle)
        return;

    // Resolved only now, because the checks above look at the unresolved id.
    id = resolveLinkId (id);

    if (auto* slider = dynamic_cast<juce::Slider*> (component))
    {
        if (isSliderHeld (*slider))
            return;

        // A value outside the slider's range is clipped and the clipped value is written back, so
        // that both sides agree: 1.2 on a slider from 0 to 1 shows 1.0 and sends 1.0. The
        // tolerance keeps float rounding from causing a write on each tick.
        const auto v = (double) processor.getControlValue (id, (float) slider->getValue());
        const auto c = slider->getRange().clipValue (v);
        slider->setValue (c, juce::dontSendNotification);
        if (std::abs (c - v) > 1e-5)
            processor.setControlValue (id, (float) c);
        slider->repaint();
    }
    else if (auto* button = dynamic_cast<juce::Button*> (component))
    {
        if (button->getState() == juce::Button::buttonDown)
            return;

        const auto v = processor.getControlValue (id, button->getToggleState() ? 1.0f : 0.0f);
        button->setToggleState (v > 0.5f, juce::dontSendNotification);
        button->repaint();
    }
    else if (auto* combo = dynamic_cast<juce::ComboBox*> (component))
    {
        const int n = combo->getNumItems();
        if (n < 1)
            return;

        const int k = combo->getSelectedItemIndex();
        // Items are spread evenly over 0 to 1: with five items index 2 stands for 0.5, and 0.5
        // gives round (4 * 0.5) = 2. A single item would make the divisor zero, hence the separate
        // case.
        const auto fallback = n < 2 ? (float) k : (float) k / (float) (n - 1);
        const auto v = juce::jlimit (0.0f, 1.0f, processor.getControlValue (id, fallback));
        const int index = juce::jlimit (0, n - 1, juce::roundToInt ((double) (n - 1) * v));
        if (index != k)
            combo->setSelectedItemIndex (index, juce::dontSendNotification);
    }
    else if (auto* label = dynamic_cast<juce::Label*> (component))
    {
        if (! (bool) node.getProperty (IDs::dynamicTextEnabled, false))
            return;

        const bool on = processor.getControlValue (id, 0.0f) > 0.5f;
        label->setText (on ? node.getProperty (IDs::dynamicTextOn, "On").toString()
                           : node.getProperty (IDs::dynamicTextOff, "Off").toString(),
                        juce::dontSendNotification);
        label->repaint();
    }
}

void GUIRenderer::syncPresetSelectors (const juce::String& presetName)
{
    const auto active = processor.getActivePresetState();
    const auto wanted =
        presetName.isNotEmpty() ? presetName : active.getProperty (IDs::presetName).toString();

    const int expansion = active.getProperty (IDs::presetExpansionIndex, -1);
    const int expansionPreset = active.getProperty (IDs::presetExpansionPresetIndex, -1);

    int itemId = 0;
    // Must match the ids the selector items were given. Preset 7 of expansion 2 is 102007, and
    // preset 7 outside an expansion is 1007. Each expansion has room for 1000 presets before its
    // ids run into the next one's.
    if (active.getProperty (IDs::presetSource).toString().equalsIgnoreCase ("EXPANSION") && expansion >= 0 &&
        expansionPreset >= 0)
        itemId = 100000 + expansion * 1000 + expansionPreset;
    else if (processor.getCurrentPresetIndex() >= 0)
        itemId = processor.getCurrentPresetIndex() + 1000;

    if (wanted.isEmpty() && itemId <= 0)
        return;

    const auto wantedTrimmed = wanted.trim();

    for (auto* selector : presetSelectors)
    {
        if (selector == nullptr || selector->isPopupActive())
            continue;

        // The id is tried first because it tells apart presets that share a name; the name search
        // below is the fallback.
        if (itemId > 0 && selector->indexOfItemId (itemId) >= 0)
        {
            if (selector->getSelectedId() != itemId)
                selector->setSelectedId (itemId, juce::dontSendNotification);
            continue;
        }

        if (wantedTrimmed.isEmpty())
            continue;

        // The first item with the name wins; without a match the selector keeps its selection.
        for (int i = 0; i < selector->getNumItems(); ++i)
        {
            if (presetNameOfItem (selector->getItemText (i)) == wantedTrimmed)
            {
                if (selector->getSelectedItemIndex() != i)
                    selector->setSelectedItemIndex (i, juce::dontSendNotification);
                break;
            }
        }
    }
}

void GUIRenderer::stepPreset (int delta)
{
    const auto names = processor.getPresetNamesForMenu();
    const int n = names.size();
    if (n == 0)
        return;

    const int current = processor.getCurrentPresetIndex();
    // The second modulo wraps negative results: with ten presets, -1 from preset 0 gives -1, then
    // 9. With no current preset the step itself is the target, so +1 selects index 1 and -1 the
    // last.
    const int target = (((current < 0 ? delta : current + delta) % n) + n) % n;

    if (! processor.selectPreset (target))
        return;

    refreshFromProcessor();
    syncPresetSelectors (names[target]);
    updateVisibility();
    keepBrowsersOnTop();
    repaint();
}
