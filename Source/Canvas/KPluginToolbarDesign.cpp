#include "Canvas/KPluginToolbarDesign.h"

#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

namespace
{
constexpr int toolbarEdgeFlags = DragZone::left | DragZone::top | DragZone::right | DragZone::bottom;
// Indexed together with the shares in paint, so it needs one label for each of the four, in order
// from left to right.
const char* const toolbarScaleLabels[] = { "75%", "100%", "125%", "150%" };

juce::Colour readToolbarColour (const juce::ValueTree& node, const juce::Identifier& property,
                                juce::uint32 fallback)
{
    const auto text = node.getProperty (property).toString().trim();
    return text.isEmpty() ? juce::Colour (fallback) : juce::Colour::fromString (text);
}
} // namespace

KPluginToolbarDesign::KPluginToolbarDesign (const juce::ValueTree& toolbarNode)
    : DesignWrapper (toolbarNode, Settings{})
{
    // The listener reports only later changes, so the first bounds are read here.
    updateFromNode();
}

KPluginToolbarDesign::~KPluginToolbarDesign() = default;

void KPluginToolbarDesign::updateFromNode()
{
    if (! node.isValid())
        return;

    // The minimum applies to the component only; a smaller size stays in the node as it was
    // written.
    setBounds (static_cast<int> (node.getProperty (IDs::x, 0)),
               static_cast<int> (node.getProperty (IDs::y, 0)),
               juce::jmax (minimumWidth, static_cast<int> (node.getProperty (IDs::w, defaultWidth))),
               juce::jmax (minimumHeight, static_cast<int> (node.getProperty (IDs::h, defaultHeight))));
    repaint();
}

// At 300 x 40 the row is 176 px wide and the shares start at 119, 163, 207 and 251, each 44 wide
// and 32 high. At width 200 only 76 px remain, which gives widths of 44, 32, 0 and 0.
std::array<juce::Rectangle<int>, 4> KPluginToolbarDesign::getScaleButtonShares (int width, int height)
{
    // The buttons sit right of the title, 5 px in from the sides and 4 px from top and bottom.
    auto row = juce::Rectangle<int> (119, 4, juce::jmax (0, juce::jmax (0, width - 114) - 10),
                                     juce::jmax (0, height - 8));
    std::array<juce::Rectangle<int>, 4> shares;

    // Each cut shortens the row, so the next share starts where the last one ended, and shares
    // come out empty once it is used up.
    for (auto& share : shares)
        share = row.removeFromLeft (juce::jmin (44, row.getWidth()));

    return shares;
}

// Colour changes need this as well: paint reads them from the node, and the refresh ends in a
// repaint.
void KPluginToolbarDesign::nodePropertyChanged (const juce::Identifier&) { updateFromNode(); }

void KPluginToolbarDesign::resized()
{
    // The canvas's layout pass places designs at their nodes' raw sizes.
    if (getWidth() < minimumWidth || getHeight() < minimumHeight)
    {
        // Changing the size calls resized again, this time with a size that passes the test. That
        // inner call runs the base layout, so this one returns without repeating it.
        setSize (juce::jmax (minimumWidth, getWidth()), juce::jmax (minimumHeight, getHeight()));
        return;
    }

    DesignWrapper::resized();
}

//==============================================================================
void KPluginToolbarDesign::updateHoverEdges (juce::Point<int> localPosition)
{
    dragZone = DragZone::fromPositionOnBorder (getLocalBounds(), resizeBorder, localPosition);
    setMouseCursor (dragZone.getMouseCursor());
}

void KPluginToolbarDesign::mouseMove (const juce::MouseEvent& e)
{
    updateHoverEdges (e.getEventRelativeTo (this).getPosition());
}

void KPluginToolbarDesign::mouseEnter (const juce::MouseEvent&)
{
    hovering = true;
    repaint();
}

void KPluginToolbarDesign::mouseExit (const juce::MouseEvent&)
{
    hovering = false;
    repaint();
}

void KPluginToolbarDesign::mouseDown (const juce::MouseEvent& e)
{
    // The selection and every write of the drag that follows make one undo step.
    beginUndoTransaction (moveTransactionName);

    if (guiNode.isValid())
        guiNode.setProperty (IDs::selectedComp, getCompIndex(), KUndoManager::getInstance());

    const auto position = e.getEventRelativeTo (this).getPosition();
    // Fixes the zone from the press position; the drag reads it without working it out again.
    updateHoverEdges (position);
    boundsAtMouseDown = getBounds();
    mouseDownOffset = position;
}

void KPluginToolbarDesign::mouseDrag (const juce::MouseEvent& e)
{
    const auto resizing = (dragZone.getZoneFlags() & toolbarEdgeFlags) != 0;
    // A resize counts from the bounds at the press, using the whole distance. A move counts from
    // the current bounds, because the pointer position is relative to a design that has already
    // followed the earlier writes.
    auto bounds = resizing ? applyEdgeDrag (dragZone, boundsAtMouseDown, e.getOffsetFromDragStart())
                           : getBounds() + (e.getEventRelativeTo (this).getPosition() - mouseDownOffset);

    // A resize passes its zone so that the clamp knows which edges are moving; a move passes zone
    // 0.
    if (auto* parent = getParentComponent())
        bounds = clampBoundsToParent (bounds, parent->getWidth(), parent->getHeight(),
                                      resizing ? dragZone : DragZone (0));

    // The design follows the node through its own listener.
    auto tree = node;
    auto* undo = KUndoManager::getInstance();
    // Each write may move the design before the next is made, but the rectangle was worked out
    // beforehand, so the final bounds are not affected.
    tree.setProperty (IDs::x, bounds.getX(), undo);
    tree.setProperty (IDs::y, bounds.getY(), undo);
    tree.setProperty (IDs::w, bounds.getWidth(), undo);
    tree.setProperty (IDs::h, bounds.getHeight(), undo);
}

//==============================================================================
void KPluginToolbarDesign::paint (juce::Graphics& g)
{
    const auto background = readToolbarColour (node, IDs::toolbarBgColor, 0xcc151a1d);
    const auto text = readToolbarColour (node, IDs::toolbarTextColor, 0xffffffff);
    const auto accent = readToolbarColour (node, IDs::toolbarAccentColor, 0xffff9500);
    const auto width = getWidth();
    const auto height = getHeight();

    g.setColour (background);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    g.setColour (accent.withAlpha (hovering ? 1.0f : 0.75f));
    g.drawRoundedRectangle (juce::Rectangle<float> (0.5f, 0.5f, static_cast<float> (width) - 1.0f,
                                                    static_cast<float> (height) - 1.0f),
                            4.0f, hovering ? 2.0f : 1.0f);

    g.setColour (text);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    // The title ends at x 102 at the latest (8 + 94), clear of the buttons that start at 119. In a
    // narrower toolbar it is cut short with an ellipsis.
    g.drawText ("Settings Toolbar",
                juce::Rectangle<int> (8, 0, juce::jmax (0, juce::jmin (width, 110) - 16), height),
                juce::Justification::centredLeft, true);

    const auto shares = getScaleButtonShares (width, height);

    for (size_t i = 0; i < shares.size(); ++i)
    {
        const auto& share = shares[i];
        // Taking 2 px from each side turns a 44 px share into a 40 px box and leaves 4 px between
        // neighbours.
        const auto box = juce::Rectangle<int> (share.getX() + 2, share.getY(),
                                               juce::jmax (0, share.getWidth() - 4), share.getHeight());

        // Shares of 4 px or less have no box left, so a narrow toolbar drops its rightmost
        // buttons, labels included.
        if (box.isEmpty())
            continue;

        g.setColour (accent.withAlpha (0.18f));
        g.fillRoundedRectangle (box.toFloat(), 3.0f);
        g.setColour (text.withAlpha (0.9f));
        g.drawText (toolbarScaleLabels[i], box, juce::Justification::centred, true);
    }
}
