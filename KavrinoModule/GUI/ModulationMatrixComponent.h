#pragma once

#include "Engine/ModulationMatrix.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The patch-bay view of a ModulationMatrix: thirteen source tiles on the left, ten
    destination tiles on the right and a cable for each route. Pressing on a source tile
    and releasing on a destination tile appends a route to the matrix. The cables are
    rebuilt from the routes and repainted every 30 ms.

    Message thread only.
*/
class ModulationMatrixComponent : public juce::Component, private juce::Timer
{
public:
    /** One drawn cable, made from a route. */
    struct Cable
    {
        float startX = 0.0f;
        float startY = 0.0f;
        float endX = 0.0f;
        float endY = 0.0f;
        juce::uint32 colour = 0;
        float amount = 0.0f;
        bool flag = false;
    };

    static constexpr int numSources = 13;
    static constexpr int numDestinations = 10;
    static constexpr int sourceColumns = 3;
    static constexpr int sourceRows = 5;

    static constexpr juce::uint32 backgroundColour = 0xff555555;
    static constexpr juce::uint32 textColour = 0xffffffff;
    static constexpr juce::uint32 sourceTileColour = 0xff4682b4;
    static constexpr juce::uint32 destinationTileColour = 0xffffa500;
    static constexpr juce::uint32 positiveCableColour = 0xff008000;
    static constexpr juce::uint32 otherCableColour = 0xffff0000;
    static constexpr juce::uint32 dragCableColour = 0xffffff00;

    /** Shows and appends to the routes of the given matrix, which must outlive the view. */
    explicit ModulationMatrixComponent (ModulationMatrix& matrix);

    /** Stops the timer. */
    ~ModulationMatrixComponent() override;

    /** The label of source tile i (0..12), or an empty text. */
    static juce::String getSourceName (int index);

    /** The label of destination tile i (0..9), or an empty text. */
    static juce::String getDestinationName (int index);

    /** The text drawn beside a cable of this amount: empty for 0, else two decimals. */
    static juce::String getCableLabel (float amount);

    /** The area holding the source tiles. */
    juce::Rectangle<int> getSourceArea() const noexcept { return sourceArea; }

    /** The area holding the destination tiles. */
    juce::Rectangle<int> getDestinationArea() const noexcept { return destinationArea; }

    /** The gridded area between the two. */
    juce::Rectangle<int> getCableArea() const noexcept { return cableArea; }

    /** The cables as last rebuilt from the routes. */
    const std::vector<Cable>& getCables() const noexcept { return cables; }

    /** The rectangle of the source tile in the given row and column. */
    juce::Rectangle<int> getSourceTileBounds (int row, int column) const noexcept;

    /** The rectangle of source tile i (0..12). */
    juce::Rectangle<int> getSourceTileBounds (int index) const noexcept;

    /** The rectangle of destination tile i (0..9). */
    juce::Rectangle<int> getDestinationTileBounds (int index) const noexcept;

    /** True from a press on a source tile to the next release. */
    bool isDragging() const noexcept { return dragging; }

    /** The row of the tile the drag started on, or -1. */
    int getDragSourceRow() const noexcept { return dragSourceRow; }

    /** The column of the tile the drag started on, or -1. */
    int getDragSourceColumn() const noexcept { return dragSourceColumn; }

    /** Where the cable being drawn starts: the pressed tile's centre. */
    juce::Point<float> getDragStart() const noexcept { return { dragStartX, dragStartY }; }

    /** Where the cable being drawn ends: the last mouse position. */
    juce::Point<float> getDragPosition() const noexcept { return dragPosition; }

    using juce::Timer::getTimerInterval;
    using juce::Timer::isTimerRunning;

    /** Rebuilds the cables from the routes and repaints. */
    void timerCallback() override;

    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent& event) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent& event) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void rebuildCables();
    juce::Point<float> sourceTileCentre (int row, int column) const noexcept;
    juce::Point<float> destinationTileCentre (int destination) const noexcept;

    static void drawCable (juce::Graphics& g, juce::Point<float> start, juce::Point<float> end,
                           juce::Colour colour);

    ModulationMatrix& matrix;
    juce::Rectangle<int> sourceArea, destinationArea, cableArea;
    std::vector<Cable> cables;
    bool dragging = false;
    int dragSourceRow = -1;
    int dragSourceColumn = -1;
    float dragStartX = 0.0f;
    float dragStartY = 0.0f;
    juce::Point<float> dragPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationMatrixComponent)
};
