/*
 * Supplies the shared rows of inspector pages and sorts them into the general, style and control
 * lists. Row values start as a plain undoable binding, which is then either wrapped in a named
 * undo step or read through a source that substitutes a default for a missing property. The text
 * and toggle functions forward to the bound-row builders and give up the unique_ptr, so their
 * callers receive a raw pointer they must place in an owning list. The link rows read the
 * control's state once, while they are being built.
 */
#include "Common/PropertyRows/InspectorPageRows.h"

#include "Common/PropertyRows/CategorizedChoicePropertyComponent.h"
#include "Common/PropertyRows/InspectorBoundRows.h"
#include "Common/PropertyRows/MacroTargetPropertyComponent.h"
#include "Common/PropertyRows/PropertyRowUndoStep.h"
#include "Common/PropertyRows/ThumbSliderPropertyComponent.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

namespace
{
// A missing property reads as its default, so a slider shows what the design draws; writes go
// to the property itself.
class InspectorPageRowsDefaultSource : public juce::Value::ValueSource, private juce::Value::Listener
{
public:
    InspectorPageRowsDefaultSource (const juce::Value& boundValue, const juce::var& defaultValue)
        : bound (boundValue)
        , fallback (defaultValue)
    {
        // The listener is registered on the member copy, which shares its source with the caller's
        // Value, so changes made elsewhere, such as an undo, reach this wrapper too.
        bound.addListener (this);
    }

    ~InspectorPageRowsDefaultSource() override { bound.removeListener (this); }

    juce::var getValue() const override
    {
        const auto v = bound.getValue();
        // Only a void value counts as missing. A stored 0 is returned as it is, so an opacity of 0
        // does not turn into the fallback 1.0.
        return v.isVoid() ? fallback : v;
    }

    void setValue (const juce::var& newValue) override { bound.setValue (newValue); }

private:
    // Passes a change of the bound property on to the Values that refer to this source; true
    // delivers it at once instead of queueing a second message.
    void valueChanged (juce::Value&) override { sendChangeMessage (true); }

    juce::Value bound;
    juce::var fallback;
};
} // namespace

juce::Value bindInspectorRowValue (juce::ValueTree node, const juce::Identifier& property,
                                   const juce::String& rowName)
{
    // The wrapper's state is shared with the value, so the step object need not outlive it.
    return PropertyRowUndoStep (rowName).wrap (bindInspectorPropertyValue (node, property));
}

juce::Value inspectorValueWithDefault (const juce::Value& bound, const juce::var& fallback)
{
    // Value keeps a reference-counted hold on its source, so the new object is freed with the last
    // Value that refers to it.
    return juce::Value (new InspectorPageRowsDefaultSource (bound, fallback));
}

juce::PropertyComponent* createInspectorOpacityRow (juce::ValueTree node)
{
    // A missing opacity is drawn fully opaque.
    return new ThumbSliderPropertyComponent (
        inspectorValueWithDefault (bindInspectorPropertyValue (node, IDs::opacity), 1.0), "Opacity", 0.0, 1.0,
        0.001, 1.0, false, {});
}

juce::PropertyComponent* createInspectorTextRow (juce::ValueTree node, const juce::Identifier& property,
                                                 const juce::String& label, int maxNumChars)
{
    return createBoundTextRow (node, property, label, maxNumChars, false).release();
}

juce::PropertyComponent* createInspectorBooleanRow (juce::ValueTree node, const juce::Identifier& property,
                                                    const juce::String& label, const juce::String& buttonText)
{
    return createBoundBooleanRow (node, property, label, buttonText).release();
}

juce::PropertyComponent* createInspectorChoiceRow (juce::ValueTree node, const juce::Identifier& property,
                                                   const juce::String& label, const juce::StringArray& texts,
                                                   const juce::Array<juce::var>& values)
{
    // Texts and values are matched by index, so both arrays need the same length and order.
    return new juce::ChoicePropertyComponent (bindInspectorRowValue (node, property, label), label, texts,
                                              values);
}

void addInspectorPlacementRows (InspectorSections& sections, juce::ValueTree node)
{
    addBoundPlacementRows (node, sections.general);

    sections.style.add (createInspectorOpacityRow (node));
}

juce::PropertyComponent* createInspectorImageRow (juce::ValueTree node, const juce::Identifier& nameProperty,
                                                  const juce::Identifier& pathProperty,
                                                  const juce::String& label, const juce::String& dialogTitle)
{
    // The empty Values stand in for frame height, frame width and frame count. With the film strip
    // flag false, applyChosenFile does not write to them. The label also names the undo step.
    return new LoadImageButton (
        bindInspectorPropertyValue (node, nameProperty), bindInspectorPropertyValue (node, pathProperty),
        juce::Value(), juce::Value(), bindInspectorPropertyValue (node, IDs::w),
        bindInspectorPropertyValue (node, IDs::h), label, false, dialogTitle, juce::Value());
}

void addInspectorLinkRows (InspectorSections& sections, juce::ValueTree control,
                           const juce::ValueTree& preset, const juce::ValueTree& gui, int linkKindFilter,
                           const std::function<void (InspectorSections&)>& addBetweenMacroAndLayerRows)
{
    // Read once for both link rows: the picker is enabled when this is false, the layer row when
    // it is true, so the two are not enabled together.
    const bool useLayerLink = (bool) control.getProperty (IDs::useLayerLinkID, false);

    // The picker names its own undo step.
    auto* link = new CategorizedChoicePropertyComponent (bindInspectorPropertyValue (control, IDs::linkID),
                                                         "Control Link", linkKindFilter);
    link->guiTree = gui;
    link->setEnabled (! useLayerLink);
    sections.control.add (link);
    sections.control.add (new MacroTargetPropertyComponent (control, gui));

    // Calling an empty std::function would throw, so a page with no extra rows can pass an empty
    // one.
    if (addBetweenMacroAndLayerRows)
        addBetweenMacroAndLayerRows (sections);

    sections.control.add (
        createInspectorBooleanRow (control, IDs::useLayerLinkID, "Link to Layer Control", {}));

    // An invalid tree returns an invalid child, so the single check below covers both a missing
    // LAYERLINKIDS and an empty one. By then the toggle row has already been added.
    auto layerLink = control.getChildWithName (IDs::LAYERLINKIDS).getChild (0);

    if (! layerLink.isValid())
        return;

    juce::StringArray texts;
    juce::Array<juce::var> values;
    buildLayerControlLinkChoices (texts, values, preset);
    // This row edits linkID on the layer link child, while the picker above edits linkID on the
    // control itself, so the two links are stored separately.
    auto* row = createInspectorChoiceRow (layerLink, IDs::linkID, "Layer Control Link", texts, values);
    row->setEnabled (useLayerLink);
    sections.control.add (row);
}
