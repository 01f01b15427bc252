/*
 * Draws a fixed header strip with three buttons above a viewport that scrolls the row list. Rows,
 * selection and listeners are handed on to the content, and header clicks also end as calls on it,
 * so listeners hear from one place. Clicks, hover and tooltips find a button through
 * getHeaderButtonAt, which relies on the same getButtonArea rectangles that paint fills. Theme
 * colours are copied into members by updateColours, so paint uses whatever was last copied.
 */
#include "Designer/LayerPanel.h"

#include "Common/Services/AppDialogs.h"

LayerPanel::LayerPanel (AppDialogs& dialogsToUse)
    : dialogs (dialogsToUse)
{
    setOpaque (true);
    content = std::make_unique<LayerPanelContent> (dialogs);
    viewport = std::make_unique<juce::Viewport>();
    viewport->setScrollBarsShown (true, false);
    // The false keeps the viewport from deleting the content, which the unique_ptr here owns.
    viewport->setViewedComponent (content.get(), false);
    addAndMakeVisible (*viewport);

    ThemeManager::getInstance().addListener (this);
    // themeChanged runs only on a later change, so the first colours must be fetched here.
    updateColours();
    repaint();
}

LayerPanel::~LayerPanel()
{
    // Deregistering comes first, because themeChanged uses the content without a null check.
    ThemeManager::getInstance().removeListener (this);
    // The viewport lets go of the content before it is destroyed, so it holds no pointer to a
    // deleted component.
    viewport->setViewedComponent (nullptr, false);
    content = nullptr;
    viewport = nullptr;
}

void LayerPanel::addListener (Listener* listener) { content->addListener (listener); }

void LayerPanel::removeListener (Listener* listener) { content->removeListener (listener); }

void LayerPanel::setRows (std::vector<LayerRow> rows)
{
    content->setRows (std::move (rows));
    // A new row count changes the content's height, which can show or hide the scroll bar and so
    // change the usable width.
    fitContentWidth();
}

void LayerPanel::setActiveLayer (int position) { content->setActiveLayer (position); }

void LayerPanel::setSelection (const juce::Array<int>& positions) { content->setSelection (positions); }

void LayerPanel::resized()
{
    viewport->setBounds (0, headerHeight, getWidth(), juce::jmax (0, getHeight() - headerHeight));
    fitContentWidth();
}

void LayerPanel::fitContentWidth()
{
    // The content's height decides whether the scroll bar shows, which decides the width.
    content->setSize (viewport->getMaximumVisibleWidth(), content->getHeight());
    // The first resize can make the viewport show or hide its bar, so the width is read a second
    // time. With one call the rows could run under the bar or stop short of the edge.
    content->setSize (viewport->getMaximumVisibleWidth(), content->getHeight());
}

//==============================================================================
juce::Rectangle<int> LayerPanel::getButtonArea (HeaderButton button) const
{
    // Buttons are counted back from the right edge: in a panel 200 wide, group starts at 110, add
    // at 140 and delete at 170.
    const int right = getWidth();

    switch (button)
    {
        case groupButton:
            return { right - 3 * buttonSize, 0, buttonSize, buttonSize };
        case addButton:
            return { right - 2 * buttonSize, 0, buttonSize, buttonSize };
        case deleteButton:
            return { right - buttonSize, 0, buttonSize, buttonSize };
        case noButton:
        default:
            return {};
    }
}

LayerPanel::HeaderButton LayerPanel::getHeaderButtonAt (juce::Point<int> position) const
{
    // This also catches the (-1, -1) that mouseExit stores, so no button is drawn as hovered once
    // the mouse has left.
    if (position.y < 0 || position.y >= headerHeight)
        return noButton;

    for (auto button : { groupButton, addButton, deleteButton })
        if (getButtonArea (button).contains (position))
            return button;

    return noButton;
}

juce::String LayerPanel::getTooltipAt (juce::Point<int> position) const
{
    switch (getHeaderButtonAt (position))
    {
        case groupButton:
            return "Add Group";
        case addButton:
            return "Add (Layer/Group)";
        case deleteButton:
            // Uses the same test that dims the minus sign in paint and guards the deletion itself.
            return content->canDeleteSelection() ? "Delete selected layer" : "Select a layer to delete";
        case noButton:
        default:
            return {};
    }
}

juce::String LayerPanel::getTooltip() { return getTooltipAt (getMouseXYRelative()); }

void LayerPanel::mouseDown (const juce::MouseEvent& e)
{
    switch (getHeaderButtonAt (e.getPosition()))
    {
        case groupButton:
            content->requestAddGroup();
            break;
        case addButton:
            showAddMenu (e.getPosition());
            break;
        case deleteButton:
            content->deleteSelectedLayers();
            break;
        case noButton:
        default:
            break;
    }
}

void LayerPanel::showAddMenu (juce::Point<int> position)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (1, "Add Layer");
    menu.addItem (2, "Add Group");

    // The target is a single pixel at the click, so the menu opens at the mouse and not along the
    // panel's edge.
    const auto screenPoint = localPointToGlobal (position);
    const auto options = juce::PopupMenu::Options().withTargetScreenArea (
        juce::Rectangle<int> (screenPoint.x, screenPoint.y, 1, 1));

    // Should the callback run after the panel is deleted, the weak reference gives null and the
    // choice is dropped.
    juce::WeakReference<LayerPanel> safeThis (this);
    dialogs.showMenu (menu, options,
                      [safeThis] (int result)
                      {
                          if (auto* panel = safeThis.get())
                          {
                              // A dismissed menu gives 0, which matches neither item and does
                              // nothing.
                              if (result == 1)
                                  panel->content->requestAddLayer();
                              else if (result == 2)
                                  panel->content->requestAddGroup();
                          }
                      });
}

void LayerPanel::mouseMove (const juce::MouseEvent& e)
{
    lastMouse = e.getPosition();

    // Only the header's look depends on lastMouse, so the list below is not redrawn.
    if (e.y < headerHeight)
        repaint (0, 0, getWidth(), headerHeight);
}

void LayerPanel::mouseExit (const juce::MouseEvent&)
{
    lastMouse = { -1, -1 };
    repaint (0, 0, getWidth(), headerHeight);
}

//==============================================================================
void LayerPanel::updateColours()
{
    const auto& colours = ThemeManager::getInstance().currentColours;
    backgroundColour = colours.background;
    headerColour = colours.field;
    headerTextColour = colours.text;
}

void LayerPanel::themeChanged()
{
    updateColours();
    // The content listens to the theme as well; updating it here makes the result independent of
    // which of the two is told first.
    content->updateColours();
    content->repaint();
    repaint();
}

void LayerPanel::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    const int width = getWidth();
    g.setColour (headerColour);
    g.fillRect (0, 0, width, headerHeight);

    g.setColour (headerTextColour);
    g.setFont (16.0f);
    g.drawText ("LAYERS", juce::Rectangle<int> (10, 0, width - 20, headerHeight),
                juce::Justification::centredLeft, true);

    const auto hovered = getHeaderButtonAt (lastMouse);
    // The header borrows the rows' hover colour, so both highlight alike.
    const auto hoverFill = content != nullptr ? content->getHoverColour() : juce::Colours::white;

    for (auto button : { groupButton, addButton, deleteButton })
    {
        if (hovered == button)
        {
            g.setColour (hoverFill);
            g.fillRect (getButtonArea (button));
        }
    }

    // The group button: a folder with a plus.
    const float e = (float) width - 83.0f;
    // The icon is 16 wide and starts 7 pixels into its 30-pixel button (90 - 83), which leaves 7
    // on the right. These offsets are plain numbers, so a change of buttonSize needs a matching
    // change here.
    juce::Path folder;
    folder.startNewSubPath (e, 12.9f);
    folder.lineTo (e + 8.8f, 12.9f);
    folder.lineTo (e + 10.8f, 8.0f);
    folder.lineTo (e + 16.0f, 8.0f);
    folder.lineTo (e + 16.0f, 22.0f);
    folder.lineTo (e, 22.0f);
    folder.closeSubPath();
    g.setColour (headerTextColour);
    g.strokePath (folder, juce::PathStrokeType (1.5f));
    const float arm = 3.08f;
    g.drawLine (e + 8.0f - arm, 16.0f, e + 8.0f + arm, 16.0f, 1.5f);
    g.drawLine (e + 8.0f, 16.0f - arm, e + 8.0f, 16.0f + arm, 1.5f);

    g.setFont (16.0f);
    g.drawText ("+", getButtonArea (addButton), juce::Justification::centred, false);

    const bool canDelete = content != nullptr && content->canDeleteSelection();
    g.setColour (canDelete ? headerTextColour : headerTextColour.withAlpha (0.3f));
    g.drawText ("-", getButtonArea (deleteButton), juce::Justification::centred, false);
}
