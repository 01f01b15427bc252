#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    A small free-form canvas of placeholder controls that the synth editor and FX editor pages
    own. It owns the placed controls and reports selections and additions to its owner, which
    shows the control's position, size and link. Placed controls belong to no saved tree: they
    live as long as the canvas. Message thread only.
*/
class CenterCanvas : public juce::Component
{
public:
    /** One placed control: the kind asked for, its name and whether it is selected. */
    class PlacedComponent : public juce::Component
    {
    public:
        PlacedComponent (const juce::String& type, const juce::String& name);

        juce::String componentType;
        juce::String componentName;
        bool selected = false;

        // Painting comes with the FX editor's canvas issue.

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlacedComponent)
    };

    CenterCanvas();
    ~CenterCanvas() override;

    /** Told of a control that became selected; null when a press cleared the selection. */
    std::function<void (PlacedComponent*)> onComponentSelected;
    /** Told of a control after it was added (and selected). */
    std::function<void (PlacedComponent*)> onComponentAdded;

    /** Makes a control of that kind holding type and name. */
    std::unique_ptr<PlacedComponent> createComponent (const juce::String& type, const juce::String& name);

    /** Places a new 80 x 80 control at the centre, selects it and then reports it added. */
    void addComponent (const juce::String& type, const juce::String& name);

    /** Makes the control the only selected one and reports it (null clears and reports null). */
    void selectComponent (PlacedComponent* component);

    /** Unselects every control; reports nothing. */
    void clearSelection();

    const juce::OwnedArray<PlacedComponent>& getPlacedComponents() const noexcept { return placedComponents; }
    PlacedComponent* getSelectedComponent() const noexcept { return selectedComponent; }

    /** Selects the first control (in order of addition) under the press, or clears the selection.
        Only presses on the canvas itself arrive: a press on a placed control goes to that control. */
    void mouseDown (const juce::MouseEvent& event) override;
    /** Placed controls keep their own bounds. */
    void resized() override {}

    // The add menu (showAddComponentMenu on a right press), dragging the selected control, the
    // drop target, painting and the theme listening come with the FX editor's canvas issue.

private:
    // In order of addition: a later control lies above an earlier one.
    juce::OwnedArray<PlacedComponent> placedComponents;
    PlacedComponent* selectedComponent = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CenterCanvas)
};
