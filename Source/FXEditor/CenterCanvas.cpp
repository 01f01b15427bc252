#include "FXEditor/CenterCanvas.h"

CenterCanvas::PlacedComponent::PlacedComponent (const juce::String& type, const juce::String& name)
    : componentType (type)
    , componentName (name)
{
}

//==============================================================================
CenterCanvas::CenterCanvas() = default;

CenterCanvas::~CenterCanvas()
{
    selectedComponent = nullptr;
    placedComponents.clear();
}

std::unique_ptr<CenterCanvas::PlacedComponent> CenterCanvas::createComponent (const juce::String& type,
                                                                              const juce::String& name)
{
    // The knob ("Knob"), slider ("Slider", "Fader") and button ("Button") kinds with their child
    // controls come with the FX editor's canvas issue; until then every kind is a plain control.
    return std::make_unique<PlacedComponent> (type, name);
}

void CenterCanvas::addComponent (const juce::String& type, const juce::String& name)
{
    if (auto component = createComponent (type, name))
    {
        component->setBounds (getWidth() / 2 - 40, getHeight() / 2 - 40, 80, 80);
        addAndMakeVisible (*placedComponents.add (std::move (component)));
        resized();
    }

    if (placedComponents.isEmpty())
        return;

    auto* added = placedComponents.getLast();
    selectComponent (added);

    if (onComponentAdded != nullptr)
        onComponentAdded (added);
}

void CenterCanvas::selectComponent (PlacedComponent* component)
{
    clearSelection();
    selectedComponent = component;

    if (component != nullptr)
    {
        component->selected = true;
        component->repaint();
    }

    if (onComponentSelected != nullptr)
        onComponentSelected (component);
}

void CenterCanvas::clearSelection()
{
    for (auto* component : placedComponents)
    {
        component->selected = false;
        component->repaint();
    }

    selectedComponent = nullptr;
}

void CenterCanvas::mouseDown (const juce::MouseEvent& event)
{
    for (auto* component : placedComponents)
    {
        if (component->getBounds().contains (event.getPosition()))
        {
            // The drag offset for moving the control comes with the FX editor's canvas issue.
            selectComponent (component);
            return;
        }
    }

    // The owner's panel follows the selection, so a press that clears one reports it.
    const bool hadSelection = selectedComponent != nullptr;
    clearSelection();

    if (hadSelection && onComponentSelected != nullptr)
        onComponentSelected (nullptr);

    // A right press opens the add menu once it exists (the FX editor's canvas issue).
}
