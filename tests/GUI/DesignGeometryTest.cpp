#include "GUI/DesignGeometry.h"
#include "Parameters/Identifiers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Rect = juce::Rectangle<int>;

constexpr int leftZone = DragZone::left, rightZone = DragZone::right, topZone = DragZone::top,
              bottomZone = DragZone::bottom;

std::string show (Rect r) { return r.toString().toStdString(); }

TEST (DesignGeometry, EdgeDragMovesLeadingEdgesAndNeverGoesNegative)
{
    struct Case
    {
        int zone;
        juce::Point<int> offset;
        Rect expected;
    };

    const Rect start{ 10, 20, 50, 40 };
    const std::vector<Case> cases{
        { leftZone, { 80, 0 }, { 60, 20, 0, 40 } }, // past the right edge: width 0, right edge kept
        { leftZone, { -5, 0 }, { 5, 20, 55, 40 } },
        { rightZone, { -70, 0 }, { 10, 20, 0, 40 } },
        { topZone, { 0, 15 }, { 10, 35, 50, 25 } },
        { topZone, { 0, 99 }, { 10, 60, 50, 0 } },
        { bottomZone | rightZone, { 5, -50 }, { 10, 20, 55, 0 } },
        { topZone | leftZone, { 10, 10 }, { 20, 30, 40, 30 } },
        { 0, { 5, 5 }, start },
    };

    for (const auto& c : cases)
        EXPECT_EQ (show (applyEdgeDrag (DragZone (c.zone), start, c.offset)), show (c.expected))
            << "zone " << c.zone << " offset " << c.offset.toString();
}

TEST (DesignGeometry, ResizeKeepingAspectAnchorsOppositeEdgeOrCentre)
{
    struct Case
    {
        Rect press;
        Rect proposed;
        int zone;
        Rect expected;
    };

    const Rect press{ 10, 20, 50, 40 }; // ratio 1.25
    const std::vector<Case> cases{
        { press, { 10, 20, 60, 40 }, rightZone, { 10, 16, 60, 48 } }, // height follows, centred vertically
        { press, { 0, 20, 60, 40 }, leftZone, { 0, 16, 60, 48 } },    // anchored at the right edge
        { press, { 10, 20, 70, 45 }, bottomZone | rightZone, { 10, 20, 70, 56 } }, // width changed more
        { press, { 10, 20, 52, 60 }, bottomZone | rightZone, { 10, 20, 75, 60 } }, // height changed more
        { press, { 10, 20, 50, 80 }, bottomZone, { -15, 20, 100, 80 } },           // width follows, centred
        { press, { 10, 20, 2, 40 }, rightZone, { 10, 36, 8, 8 } },                 // never below 8 x 8
        { press, { 40, 30, 20, 30 }, topZone | leftZone, { 40, 44, 20, 16 } },     // anchored at bottom right
        { { 10, 20, 0, 0 },
          { 10, 20, 30, 0 },
          rightZone,
          { 10, 5, 30, 30 } },                               // empty press rectangle: ratio 1
        { press, { 10, 20, 70, 45 }, 0, { 0, 12, 70, 56 } }, // no edge: the larger change leads, centred
        { press, { 10, 20, 52, 60 }, 0, { -2, 10, 75, 60 } },
        // An empty press width counts as 1, so the width changed less here and the height leads.
        { { 10, 20, 0, 10 }, { 10, 20, 15, 25 }, bottomZone | rightZone, { 10, 20, 8, 25 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (show (resizeKeepingAspect (c.press, c.proposed, DragZone (c.zone), 8, 8)),
                   show (c.expected))
            << "zone " << c.zone << " proposed " << c.proposed.toString();
}

TEST (DesignGeometry, ClampKeepsComponentInsideParent)
{
    struct Case
    {
        Rect bounds;
        int parentW, parentH, zone;
        Rect expected;
    };

    const std::vector<Case> cases{
        { { -10, -5, 50, 40 }, 200, 100, 0, { 0, 0, 50, 40 } },
        { { 180, 90, 50, 40 }, 200, 100, 0, { 150, 60, 50, 40 } },
        { { 10, 10, 300, 150 }, 200, 100, 0, { 0, 0, 200, 100 } },      // size limited to the parent
        { { 60, 20, 0, 40 }, 200, 100, leftZone, { 59, 20, 1, 40 } },   // left edge past the right: 1 px kept
        { { -20, 20, 50, 40 }, 200, 100, leftZone, { 0, 20, 30, 40 } }, // right edge stays put
        { { 180, 20, 50, 40 }, 200, 100, rightZone, { 180, 20, 20, 40 } },
        { { 10, 20, 0, 40 }, 200, 100, rightZone, { 10, 20, 1, 40 } },
        { { 10, -10, 50, 40 }, 200, 100, topZone, { 10, 0, 50, 30 } },
        { { 10, 90, 50, 40 }, 200, 100, bottomZone, { 10, 90, 50, 10 } },
        { { 250, 20, 50, 40 }, 200, 100, rightZone, { 199, 20, 1, 40 } },
        { { -10, -10, 5, 5 }, 0, 0, 0, { -10, -10, 5, 5 } }, // a parent without size clamps nothing
        { { -10, -10, 0, 5 }, 0, 100, leftZone, { -10, -10, 0, 5 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (show (clampBoundsToParent (c.bounds, c.parentW, c.parentH, DragZone (c.zone))),
                   show (c.expected))
            << "bounds " << c.bounds.toString() << " zone " << c.zone;
}

TEST (DesignGeometry, SnapToGridFollowsTheGuiNode)
{
    struct Case
    {
        std::vector<std::pair<juce::Identifier, juce::var>> properties;
        Rect bounds;
        bool isMove, altDown;
        Rect expected;
    };

    const auto on = std::make_pair (IDs::editorSnapToGrid, juce::var (true));
    const Rect r{ 13, 27, 50, 40 };
    const std::vector<Case> cases{
        { { on }, r, true, false, { 20, 20, 50, 40 } },  // grid 20 when absent
        { { on }, r, false, false, { 20, 20, 40, 40 } }, // a resize snaps the size: 2.5 cells to 2
        { { on }, { 13, 27, 5, 3 }, false, false, { 20, 20, 0, 0 } }, // under half a cell to none
        { { on }, r, true, true, r },                                 // Alt held
        { {}, r, true, false, r },                                    // snapping off
        { { on,
            { IDs::editorGridW, 10 },
            { IDs::editorGridH, 25 },
            { IDs::editorGridOffsetX, 3 },
            { IDs::editorGridOffsetY, 4 } },
          { 14, 30, 50, 40 },
          true,
          false,
          { 13, 29, 50, 40 } },
        { { on, { IDs::editorGridW, 0 }, { IDs::editorGridH, -5 } }, r, true, false, { 20, 20, 50, 40 } },
        { { on, { IDs::editorSnapToRight, true } }, r, true, false, { 10, 20, 50, 40 } },
        { { on, { IDs::editorSnapToBottom, true } }, { 13, 27, 50, 45 }, true, false, { 20, 35, 50, 45 } },
        // Halves go to the even line or cell; the origin shifts the lines, never the size.
        { { on, { IDs::editorGridOffsetX, 5 } }, { 16, 0, 10, 10 }, true, false, { 25, 0, 10, 10 } },
        { { on, { IDs::editorGridOffsetX, 5 } }, { 14, 0, 10, 10 }, true, false, { 5, 0, 10, 10 } },
        { { on, { IDs::editorGridOffsetX, 5 } }, { 15, 30, 10, 30 }, false, false, { 5, 40, 0, 40 } },
        { { on, { IDs::editorGridOffsetX, 5 } }, { 35, 50, 30, 50 }, false, false, { 45, 40, 40, 40 } },
        { { on, { IDs::editorSnapToRight, true }, { IDs::editorSnapToBottom, true } },
          r,
          false,
          false,
          { 20, 20, 40, 40 } }, // the edge options only move
    };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        juce::ValueTree gui (IDs::GUI);
        for (const auto& [property, value] : cases[i].properties)
            gui.setProperty (property, value, nullptr);

        EXPECT_EQ (show (snapBoundsToGrid (cases[i].bounds, gui, cases[i].isMove, cases[i].altDown)),
                   show (cases[i].expected))
            << "case " << i;
    }
}
} // namespace
