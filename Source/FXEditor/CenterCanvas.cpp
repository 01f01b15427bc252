/*
 * Holds the controls placed on a design surface and lets the user add, select and drag them.
 * placedComponents owns the controls, while selectedComponent is a plain pointer into it that has
 * to be cleared before its control is deleted. Controls come from the menu through addComponent or
 * from a drop through itemDropped, and both build them with createComponent. A press on the canvas
 * sets the selection and the drag offset, which mouseDrag then uses. The owner hears of changes
 * through onComponentAdded and onComponentSelected.
 */
#include "FXEditor/CenterCanvas.h"

namespace
{
// Looked up at each call instead of being stored, so a paint uses the colours current at that
// moment.
const ThemeColours& colours() { return ThemeManager::getInstance().currentColours; }

// The range is set before the value because a slider limits a value to its present range. The
// middle value of 50 is set without notifying listeners.
void setUpPlacedSlider (juce::Slider& slider, juce::Slider::SliderStyle style)
{
    slider.setSliderStyle (style);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 100.0, 1.0);
    slider.setValue (50.0, juce::dontSendNotification);
}

constexpr int gridSpacing = 20;
} // namespace

//==============================================================================
CenterCanvas::PlacedComponent::PlacedComponent (const juce::String& type, const juce::String& name)
    : componentType (type)
    , componentName (name)
{
    // The canvas selects and moves the control; only its child control takes presses itself.
    setInterceptsMouseClicks (false, true);
}

// Fill and selection outline without the type text that paint() puts between them.
void CenterCanvas::PlacedComponent::paintPlacedControl (juce::Graphics& g)
{
    paintFill (g);
    paintOutline (g);
}

void CenterCanvas::PlacedComponent::paint (juce::Graphics& g)
{
    paintFill (g);
    g.setColour (colours().text);
    g.setFont (12.0f);
    g.drawText (componentType, getLocalBounds(), juce::Justification::centred);
    paintOutline (g);
}

void CenterCanvas::PlacedComponent::paintFill (juce::Graphics& g)
{
    if (const auto fill = colours().panelBackground; ! fill.isTransparent())
        g.fillAll (fill);
}

// Drawn after the fill and any text, so the 2-pixel frame inside the bounds stays visible on top.
void CenterCanvas::PlacedComponent::paintOutline (juce::Graphics& g)
{
    if (selected)
    {
        g.setColour (colours().text.withAlpha (0.8f));
        g.drawRect (getLocalBounds(), 2);
    }
}

CenterCanvas::PlacedKnob::PlacedKnob (const juce::String& type, const juce::String& name)
    : PlacedComponent (type, name)
{
    setUpPlacedSlider (slider, juce::Slider::RotaryHorizontalVerticalDrag);
    addAndMakeVisible (slider);
}

// The 10-pixel margin is where a press passes through to the canvas, to select or drag the knob; a
// press on the slider turns it instead. An 80 x 80 control leaves a slider of 60 x 60.
void CenterCanvas::PlacedKnob::resized() { slider.setBounds (getLocalBounds().reduced (10)); }

CenterCanvas::PlacedSlider::PlacedSlider (const juce::String& type, const juce::String& name)
    : PlacedComponent (type, name)
{
    setUpPlacedSlider (slider, juce::Slider::LinearHorizontal);
    addAndMakeVisible (slider);
}

void CenterCanvas::PlacedSlider::resized() { slider.setBounds (getLocalBounds().reduced (10)); }

CenterCanvas::PlacedButton::PlacedButton (const juce::String& type, const juce::String& name)
    : PlacedComponent (type, name)
    , button ("Button")
{
    addAndMakeVisible (button);
}

void CenterCanvas::PlacedButton::resized() { button.setBounds (getLocalBounds().reduced (5)); }

//==============================================================================
CenterCanvas::CenterCanvas() { ThemeManager::getInstance().addListener (this); }

CenterCanvas::~CenterCanvas()
{
    // The theme manager is a shared instance, so the canvas has to leave its listener list before
    // it goes away.
    ThemeManager::getInstance().removeListener (this);
    selectedComponent = nullptr;
    placedComponents.clear();
}

// The type text is matched exactly, including case. Any other type yields the plain control, which
// shows that text, so the result is never null.
std::unique_ptr<CenterCanvas::PlacedComponent> CenterCanvas::createComponent (const juce::String& type,
                                                                              const juce::String& name)
{
    if (type == "Knob")
        return std::make_unique<PlacedKnob> (type, name);

    if (type == "Slider" || type == "Fader")
        return std::make_unique<PlacedSlider> (type, name);

    if (type == "Button")
        return std::make_unique<PlacedButton> (type, name);

    return std::make_unique<PlacedComponent> (type, name);
}

void CenterCanvas::addComponent (const juce::String& type, const juce::String& name)
{
    if (auto component = createComponent (type, name))
    {
        // Centres an 80 x 80 control: a canvas of 600 x 400 puts it at (260, 160).
        component->setBounds (getWidth() / 2 - 40, getHeight() / 2 - 40, 80, 80);
        addAndMakeVisible (*placedComponents.add (std::move (component)));
        resized();
        // The hint text goes with the first control.
        repaint();
    }

    if (placedComponents.isEmpty())
        return;

    auto* added = placedComponents.getLast();
    // Selecting comes first, so the owner gets onComponentSelected before onComponentAdded for the
    // same control.
    selectComponent (added);

    if (onComponentAdded != nullptr)
        onComponentAdded (added);
}

// Accepts null to select nothing. clearSelection() makes no callback, so the owner is told once,
// with the new selection, and not of the gap between.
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
    // Resets the flag on every control, so at most one is marked once selectComponent has set its
    // own.
    for (auto* component : placedComponents)
    {
        component->selected = false;
        component->repaint();
    }

    selectedComponent = nullptr;
}

void CenterCanvas::showAddComponentMenu (juce::Point<int>)
{
    // Static, so the menu's callback can still read it after this function has returned.
    static const juce::StringArray kinds{ "Knob", "Slider", "Fader", "Button" };

    juce::PopupMenu menu;
    // Ids start at 1 because a dismissed menu reports 0. Result 2 therefore means kinds[1],
    // "Slider".
    for (int i = 0; i < kinds.size(); ++i)
        menu.addItem (i + 1, kinds[i]);

    // The menu can outlive the canvas.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safeThis = juce::Component::SafePointer<CenterCanvas> (this)] (int result)
                        {
                            if (safeThis != nullptr && result >= 1 && result <= kinds.size())
                                safeThis->addComponent (kinds[result - 1], kinds[result - 1]);
                        });
}

// A press on a control selects it and returns, whichever button was used, so the menu opens only
// over empty canvas.
void CenterCanvas::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();

    for (auto* component : placedComponents)
    {
        if (component->getBounds().contains (position))
        {
            selectComponent (component);
            // Remembers where inside the control it was gripped, so it doesn't jump to the
            // pointer. Gripping a control at (100, 60) from (112, 66) stores (12, 6); dragging to
            // (150, 90) then moves it to (138, 84).
            dragOffset = position - component->getPosition();
            return;
        }
    }

    // The owner's panel follows the selection, so a press that clears one reports it.
    const bool hadSelection = selectedComponent != nullptr;
    clearSelection();

    if (hadSelection && onComponentSelected != nullptr)
        onComponentSelected (nullptr);

    if (event.mods.isRightButtonDown())
        showAddComponentMenu (position);
}

void CenterCanvas::mouseDrag (const juce::MouseEvent& event)
{
    // A press on empty canvas has cleared the selection, so dragging from there moves nothing.
    if (selectedComponent == nullptr || ! event.mods.isLeftButtonDown())
        return;

    selectedComponent->setTopLeftPosition (event.getPosition() - dragOffset);
    repaint();
}

void CenterCanvas::paint (juce::Graphics& g)
{
    const auto& theme = colours();
    g.fillAll (theme.panelBackground.darker (0.3f));

    g.setColour (theme.border.withAlpha (0.1f));
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    // Lines start at 0, so a width of 100 gets them at 0, 20, 40, 60 and 80.
    for (int x = 0; x < getWidth(); x += gridSpacing)
        g.drawVerticalLine (x, 0.0f, height);

    for (int y = 0; y < getHeight(); y += gridSpacing)
        g.drawHorizontalLine (y, 0.0f, width);

    if (placedComponents.isEmpty())
    {
        g.setColour (theme.text.withAlpha (0.3f));
        g.setFont (20.0f);
        g.drawText ("Drag components from browser", getLocalBounds(), juce::Justification::centred);
    }
}

bool CenterCanvas::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == "ComponentBrowser";
}

// Unlike addComponent, a drop leaves the selection as it was and reports just onComponentAdded.
void CenterCanvas::itemDropped (const SourceDetails& details)
{
    auto component =
        createComponent (details.description["type"].toString(), details.description["id"].toString());
    if (component == nullptr)
        return;

    auto at = details.localPosition;
    if (auto* source = details.sourceComponent.get())
        at = source->getLocalPoint (this, at);

    component->setBounds (at.x, at.y, 100, 30);
    // The array takes ownership; the returned pointer stays valid for as long as the control
    // remains in it.
    auto* added = placedComponents.add (std::move (component));
    addAndMakeVisible (*added);

    if (onComponentAdded != nullptr)
        onComponentAdded (added);

    repaint();
}
