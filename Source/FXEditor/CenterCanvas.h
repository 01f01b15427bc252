#pragma once

#include "Common/Services/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    A small free-form canvas of placeholder controls that the synth editor and FX editor pages
    own. It owns the placed controls and reports selections and additions to its owner, which
    shows the control's position, size and link. Placed controls belong to no saved tree: they
    live as long as the canvas. Drawn in the theme's colours. Message thread only.
*/
class CenterCanvas : public juce::Component, public juce::DragAndDropTarget, public ThemeChangeListener
{
public:
    /** One placed control: the kind asked for, its name and whether it is selected. A plain
        control shows its kind as text. Presses on the control itself (not on a child control)
        fall through to the canvas, which selects and moves it. */
    class PlacedComponent : public juce::Component
    {
    public:
        PlacedComponent (const juce::String& type, const juce::String& name);

        juce::String componentType;
        juce::String componentName;
        bool selected = false;

        void paint (juce::Graphics& g) override;

    protected:
        /** The fill and, when selected, the outline that every kind draws under its child. */
        void paintPlacedControl (juce::Graphics& g);

    private:
        void paintFill (juce::Graphics& g);
        void paintOutline (juce::Graphics& g);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlacedComponent)
    };

    /** A rotary slider, 0 to 100 in steps of 1 at 50, inset by 10. */
    class PlacedKnob : public PlacedComponent
    {
    public:
        PlacedKnob (const juce::String& type, const juce::String& name);

        void paint (juce::Graphics& g) override { paintPlacedControl (g); }
        void resized() override;

        juce::Slider slider;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlacedKnob)
    };

    /** A linear horizontal slider, 0 to 100 in steps of 1 at 50, inset by 10. */
    class PlacedSlider : public PlacedComponent
    {
    public:
        PlacedSlider (const juce::String& type, const juce::String& name);

        void paint (juce::Graphics& g) override { paintPlacedControl (g); }
        void resized() override;

        juce::Slider slider;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlacedSlider)
    };

    /** A text button showing "Button", inset by 5. */
    class PlacedButton : public PlacedComponent
    {
    public:
        PlacedButton (const juce::String& type, const juce::String& name);

        void paint (juce::Graphics& g) override { paintPlacedControl (g); }
        void resized() override;

        juce::TextButton button;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlacedButton)
    };

    CenterCanvas();
    ~CenterCanvas() override;

    /** Told of a control that became selected; null when a press cleared the selection. */
    std::function<void (PlacedComponent*)> onComponentSelected;
    /** Told of a control after it was added (and selected, unless it was dropped). */
    std::function<void (PlacedComponent*)> onComponentAdded;

    /** Makes the kind named exactly "Knob", "Slider" or "Fader", "Button", or else a plain
        control, holding type and name. */
    std::unique_ptr<PlacedComponent> createComponent (const juce::String& type, const juce::String& name);

    /** Places a new 80 x 80 control at the centre, selects it and then reports it added. */
    void addComponent (const juce::String& type, const juce::String& name);

    /** Makes the control the only selected one and reports it (null clears and reports null). */
    void selectComponent (PlacedComponent* component);

    /** Unselects every control; reports nothing. */
    void clearSelection();

    /** Pops up "Knob", "Slider", "Fader" and "Button" asynchronously at the canvas; the choice is
        added with its text as type and name. The position is not used. */
    void showAddComponentMenu (juce::Point<int> position);

    const juce::OwnedArray<PlacedComponent>& getPlacedComponents() const noexcept { return placedComponents; }
    PlacedComponent* getSelectedComponent() const noexcept { return selectedComponent; }

    /** Selects the first control (in order of addition) under the press and keeps the offset for
        moving it, or clears the selection and, on a right press, opens the add menu. Presses on
        a placed control's child control stay with that child. */
    void mouseDown (const juce::MouseEvent& event) override;
    /** A left drag moves the selected control, unlimited and unsnapped. */
    void mouseDrag (const juce::MouseEvent& event) override;
    /** Placed controls keep their own bounds. */
    void resized() override {}
    void paint (juce::Graphics& g) override;

    /** Only a description whose text is exactly "ComponentBrowser". */
    bool isInterestedInDragSource (const SourceDetails& details) override;
    /** Places a 100 x 30 control of the description's "type" and "id" at the drop point measured
        from the drag's source, and reports it added without selecting it. */
    void itemDropped (const SourceDetails& details) override;

    void themeChanged() override { repaint(); }

private:
    // In order of addition: a later control lies above an earlier one.
    juce::OwnedArray<PlacedComponent> placedComponents;
    PlacedComponent* selectedComponent = nullptr;
    // The press position minus the selected control's top-left corner.
    juce::Point<int> dragOffset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CenterCanvas)
};
