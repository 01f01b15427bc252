/*
 * Turns an action number into edits of the selected component nodes: their x and y, or their place
 * in the stack. The path starts in alignSelectedComponents, which gathers the selection into
 * Records, opens an undo transaction, sets the guard property on the GUI node and hands the
 * records to one of the align, distribute or restack routines. Positions are written through the
 * shared undo manager. Restacking gives each component a layer of its own and moves the layers, or
 * reorders the GUI node's children when that cannot be done. LayerSteps and the bookkeeping around
 * the canvas calls turn layer edits that the canvas makes itself into undoable ones.
 */
#include "Canvas/SelectionAlignment.h"

#include "Canvas/CanvasLayerActions.h"
#include "Canvas/GUIView.h"

#include <GUI/GuiLayoutTree.h>
#include <Parameters/Identifiers.h>
#include <Parameters/KUndoManager.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace
{
// The order carries meaning: the range tests below, the "up to Align Right is horizontal" tests
// and the name table in getActionName all rely on it. A new action in the middle would shift every
// number after it.
enum SelectionAlignmentAction
{
    selectionAlignLeft = 1,
    selectionAlignCentreX,
    selectionAlignRight,
    selectionAlignTop,
    selectionAlignCentreY,
    selectionAlignBottom,
    selectionDistributeX,
    selectionDistributeY,
    selectionBringToFront,
    selectionSendToBack,
    selectionBringForward,
    selectionSendBackward,
    selectionSaveAsTemplate
};

// True for 1 to 6, the actions that line up an edge or a centre.
bool isSelectionAlignAction (int action)
{
    return action >= selectionAlignLeft && action <= selectionAlignBottom;
}

// True for 9 to 12. These are the actions that also make sense for a single component.
bool isSelectionStackAction (int action)
{
    return action >= selectionBringToFront && action <= selectionSendBackward;
}

int readSelectionAlignmentSize (const juce::ValueTree& node, const juce::Identifier& shortName,
                                const juce::Identifier& longName)
{
    // Presence decides, not value: a stored w of 0 is returned as 0 and does not fall through to
    // the long name or to 100.
    if (node.hasProperty (shortName))
        return static_cast<int> (node[shortName]);

    if (node.hasProperty (longName))
        return static_cast<int> (node[longName]);

    return 100;
}

/** Where a rectangle moves so that it lines up with the target by the align action, as
    (x, y); only the coordinate the action names is meaningful. */
juce::Point<int> selectionAlignedPosition (juce::Rectangle<int> target, juce::Rectangle<int> moved,
                                           int action)
{
    switch (action)
    {
        case selectionAlignLeft:
            return { target.getX(), 0 };
        case selectionAlignCentreX:
            // Both halves are integer divisions, so odd sizes round down separately: a target at x
            // 10 with width 101 and a moved width of 40 give 10 + 50 - 20 = 40.
            return { target.getX() + target.getWidth() / 2 - moved.getWidth() / 2, 0 };
        case selectionAlignRight:
            // The right edges meet: a target from 10 to 70 and a moved width of 30 give x = 10 +
            // 60 - 30 = 40.
            return { target.getX() + target.getWidth() - moved.getWidth(), 0 };
        case selectionAlignTop:
            return { 0, target.getY() };
        case selectionAlignCentreY:
            return { 0, target.getY() + target.getHeight() / 2 - moved.getHeight() / 2 };
        case selectionAlignBottom:
            return { 0, target.getY() + target.getHeight() - moved.getHeight() };
        default:
            return {};
    }
}

// Writes one axis only, so the zero that selectionAlignedPosition leaves in the other coordinate
// never reaches the node.
void writeSelectionAlignedPosition (const SelectionAlignment::Record& record, juce::Rectangle<int> target,
                                    int action)
{
    const auto position = selectionAlignedPosition (target, record.bounds, action);
    // Actions 1 to 3 work on x, 4 to 6 on y.
    const bool horizontal = action <= selectionAlignRight;
    SelectionAlignment::alignSelectionEdges (record.node, position.x, position.y, horizontal, ! horizontal);
}

/** Sets the guard property for the lifetime of the object and then restores it as it was. */
struct SelectionAlignmentGuard
{
    explicit SelectionAlignmentGuard (juce::ValueTree guiToUse)
        : gui (std::move (guiToUse))
        , existed (gui.hasProperty (SelectionAlignment::guardProperty))
        , previous (gui[SelectionAlignment::guardProperty])
    {
        // Written without an undo manager, here and in the destructor, so that the flag never
        // becomes part of an undo step.
        gui.setProperty (SelectionAlignment::guardProperty, true, nullptr);
    }

    ~SelectionAlignmentGuard()
    {
        // Restoring the earlier value rather than just removing it keeps a flag that was set
        // before this object existed.
        if (existed)
            gui.setProperty (SelectionAlignment::guardProperty, previous, nullptr);
        else
            gui.removeProperty (SelectionAlignment::guardProperty, nullptr);
    }

    // Must stay the first member: members are initialised in declaration order, and the two below
    // are read from gui after the argument has been moved into it.
    juce::ValueTree gui;
    bool existed;
    juce::var previous;
};
} // namespace

//==============================================================================
juce::String SelectionAlignment::getActionName (int action)
{
    // Indexed by action number minus one, so the entries must follow the order of
    // SelectionAlignmentAction.
    static const char* const names[] = { "Align Left",
                                         "Align Center Horizontally",
                                         "Align Right",
                                         "Align Top",
                                         "Align Center Vertically",
                                         "Align Bottom",
                                         "Distribute Horizontally",
                                         "Distribute Vertically",
                                         "Bring to Front",
                                         "Send to Back",
                                         "Bring Forward",
                                         "Send Backward",
                                         "Save as Template" };

    // With 13 names, 1 to 13 pass; 0, negative numbers and 14 upwards give an empty string.
    if (action < 1 || action > (int) std::size (names))
        return {};

    return names[action - 1];
}

// The bounds are a snapshot, while the node is a handle to the live tree. Later writes to the node
// do not change the bounds, so the routines can compute from the original layout while they move
// things.
SelectionAlignment::Record SelectionAlignment::makeRecord (int compIndex, const juce::ValueTree& node)
{
    Record record;
    record.compIndex = compIndex;
    record.node = node;
    record.bounds = { static_cast<int> (node.getProperty (IDs::x, 0)),
                      static_cast<int> (node.getProperty (IDs::y, 0)),
                      readSelectionAlignmentSize (node, IDs::w, IDs::width),
                      readSelectionAlignmentSize (node, IDs::h, IDs::height) };
    return record;
}

// Taking the node by value is enough, since a ValueTree copy refers to the same underlying node.
// With both flags false nothing is written.
void SelectionAlignment::alignSelectionEdges (juce::ValueTree node, int x, int y, bool setX, bool setY)
{
    auto* undo = KUndoManager::getInstance();

    if (setX)
        node.setProperty (IDs::x, x, undo);

    if (setY)
        node.setProperty (IDs::y, y, undo);
}

//==============================================================================
void SelectionAlignment::alignSelectedComponents (GUIView* canvas, int action, bool groupMode)
{
    if (canvas == nullptr)
        return;

    // Handled before the selection is counted, because saving has no minimum here, and outside the
    // undo transaction and the guard, because it moves nothing.
    if (action == selectionSaveAsTemplate)
    {
        canvas->saveSelectionAsTemplate();
        canvas->updateComponentVisibility();
        canvas->repaint();
        return;
    }

    const auto selected = canvas->getSelectedComponentNodes();

    // Aligning and distributing need two selected components, restacking only one. The count is of
    // selected indices; those whose node is not found drop out below.
    if (selected.size() < 2 && ! (isSelectionStackAction (action) && selected.size() >= 1))
        return;

    juce::Array<Record> records;

    for (auto compIndex : selected)
        if (auto node = canvas->findComponentNode (compIndex); node.isValid())
            records.add (makeRecord (compIndex, node));

    if (records.isEmpty())
        return;

    // One undo step per action, never merged into whatever edit came before.
    beginUndoTransaction (getActionName (action));

    {
        // The inner block ends the guard before the closing transaction call, so the flag covers
        // the edits and the refresh but nothing after them.
        SelectionAlignmentGuard guard (canvas->getGuiNode());

        if (isSelectionAlignAction (action))
        {
            // Clusters are tried only in group mode with at least three records. If
            // distributeSelection finds no cluster of two or more, it has written nothing and
            // returns false, and the plain alignment runs instead.
            if (! (groupMode && records.size() >= 3 && distributeSelection (records, action)))
                alignToReference (records, action);
        }
        else if (action == selectionDistributeX || action == selectionDistributeY)
        {
            distributeEvenly (records, action == selectionDistributeX);
        }
        else if (isSelectionStackAction (action))
        {
            restack (*canvas, records, action);
        }

        canvas->updateComponentVisibility();
        canvas->repaint();
    }

    // A later edit starts a step of its own.
    beginUndoTransaction ({});
}

//==============================================================================
void SelectionAlignment::alignToReference (const juce::Array<Record>& records, int action)
{
    // The first record is the reference and stays where it is; the loop starts at 1, so a single
    // record leads to no write.
    const auto reference = records.getFirst().bounds;

    for (int i = 1; i < records.size(); ++i)
        writeSelectionAlignedPosition (records.getReference (i), reference, action);
}

bool SelectionAlignment::distributeSelection (const juce::Array<Record>& records, int action)
{
    if (! isSelectionAlignAction (action))
        return false;

    const bool horizontal = action <= selectionAlignRight;
    const auto start = [horizontal] (juce::Rectangle<int> r) { return horizontal ? r.getX() : r.getY(); };
    const auto extent = [horizontal] (juce::Rectangle<int> r)
    { return horizontal ? r.getWidth() : r.getHeight(); };
    // Dividing by 2.0 keeps the half pixel of odd sizes: x 10 with width 25 has its centre at
    // 22.5.
    const auto centre = [&] (juce::Rectangle<int> r) { return start (r) + extent (r) / 2.0; };

    // Works on a copy sorted by centre along the action's axis. The sort is stable, so records
    // with equal centres keep their selection order and the clustering is repeatable.
    auto order = records;
    std::stable_sort (order.begin(), order.end(),
                      [&] (const Record& a, const Record& b)
                      { return centre (a.bounds) < centre (b.bounds); });

    // A record is compared with the area, the union of the members so far, not with single
    // members. The area's centre and extent therefore shift as the cluster grows.
    struct Cluster
    {
        juce::Array<Record> members;
        juce::Rectangle<int> area;
    };

    std::vector<Cluster> clusters;

    for (const auto& record : order)
    {
        const auto s = start (record.bounds);
        const auto e = extent (record.bounds);
        // Points into the vector and is used only within this pass, because a later push_back may
        // move the clusters in memory.
        Cluster* match = nullptr;

        for (auto& cluster : clusters)
        {
            const auto S = start (cluster.area);
            const auto E = extent (cluster.area);
            // Half the summed extents is the centre distance at which two ranges just touch. The
            // lower limit lets small items join across a gap: two of extent 10 touch at 10 but
            // count as near up to 24.
            const auto threshold = juce::jlimit (24.0, 96.0, (E + e) / 2.0);
            const bool near = threshold >= std::abs (centre (record.bounds) - centre (cluster.area));
            // Catches large items that the upper limit of 96 would separate: ranges 0 to 200 and
            // 170 to 270 have centres 120 apart, yet they overlap from 170 to 200.
            const bool overlapping = juce::jmax (s, S) < juce::jmin (S + E, s + e);

            if (near || overlapping)
            {
                // The first cluster that fits takes the record, even if a later one lies closer.
                match = &cluster;
                break;
            }
        }

        if (match == nullptr)
        {
            clusters.push_back ({ { record }, record.bounds });
            continue;
        }

        match->members.add (record);

        // An empty rectangle never widens the union; an empty union takes the first real one.
        if (record.bounds.getWidth() >= 1 && record.bounds.getHeight() >= 1)
            match->area = match->area.isEmpty() ? record.bounds : match->area.getUnion (record.bounds);
    }

    bool wrote = false;

    for (const auto& cluster : clusters)
    {
        // A cluster of one is its own union, so it has nothing to line up with.
        if (cluster.members.size() < 2)
            continue;

        // Members move to the edge or centre of the whole cluster, not to one of its members: x 10
        // width 30 and x 20 width 50 span 10 to 70, so Align Right puts them at 40 and 20.
        for (const auto& member : cluster.members)
            writeSelectionAlignedPosition (member, cluster.area, action);

        wrote = true;
    }

    return wrote;
}

// Spaces the records so that the gaps between neighbours are equal, keeping the first one in
// place. Takes its array by value because it sorts it.
void SelectionAlignment::distributeEvenly (juce::Array<Record> records, bool horizontal)
{
    const int n = records.size();

    // With two records there is no inner one to place.
    if (n < 3)
        return;

    const auto start = [horizontal] (const Record& r)
    { return horizontal ? r.bounds.getX() : r.bounds.getY(); };
    const auto extent = [horizontal] (const Record& r)
    { return horizontal ? r.bounds.getWidth() : r.bounds.getHeight(); };

    std::stable_sort (records.begin(), records.end(),
                      [&] (const Record& a, const Record& b) { return start (a) < start (b); });

    int total = 0;

    for (const auto& record : records)
        total += extent (record);

    const auto& first = records.getReference (0);
    const auto& last = records.getReference (n - 1);
    // The span runs from the start of the first record to the end of the one that starts last.
    // When the records need more room than that, the free space is 0 and they are packed edge to
    // edge, which pushes the last one outwards.
    const auto freeSpace = juce::jmax (0, start (last) + extent (last) - start (first) - total);
    // Starts 0, 50 and 200 with widths of 40 give 240 - 120 = 120 free and a step of 60, so the
    // positions become 0, 100 and 200.
    const auto step = static_cast<int> (std::lround (freeSpace / static_cast<double> (n - 1)));

    auto position = start (first);

    // The last record is written too, and the rounded step can shift it slightly: 100 free pixels
    // over three gaps give 33 each, which ends one pixel short.
    for (int i = 1; i < n; ++i)
    {
        position += extent (records.getReference (i - 1)) + step;
        alignSelectionEdges (records.getReference (i).node, position, position, horizontal, ! horizontal);
    }
}

//==============================================================================
/** The recorded layer edits of one restack, between the two checks of the layer list; nothing
    is recorded for a restack that edits no layer. Without a recording undo manager the edits
    are only made. */
struct SelectionAlignment::LayerSteps
{
    LayerSteps (juce::ValueTree guiNode, juce::UndoManager* undoManager)
        : gui (std::move (guiNode))
        , undo (undoManager)
    {
    }

    /** Called before each layer edit. */
    void aboutToEdit()
    {
        // Only the first edit opens the recording; later calls find begun already set.
        if (undo != nullptr && ! begun)
            CanvasLayerActions::beginLayerSteps (gui, *undo);

        begun = true;
    }

    void end()
    {
        // Closes the recording only if aboutToEdit opened it, so begin and end stay paired.
        if (undo != nullptr && begun)
            CanvasLayerActions::endLayerSteps (gui, *undo);
    }

    juce::ValueTree gui;
    juce::UndoManager* undo = nullptr;
    bool begun = false;
};

void SelectionAlignment::restack (GUIView& canvas, const juce::Array<Record>& records, int action)
{
    auto gui = canvas.getGuiNode();
    auto* undo = KUndoManager::getInstance();

    // Without a layer list the first new layer makes one and repairs every component's layer,
    // none of it recorded: the recorded steps before would replay onto the wrong nodes, so such
    // a restack ends the undo history.
    if (! gui.getChildWithName (IDs::LAYERS).isValid())
    {
        // The null undo manager makes restackThroughLayers and moveLayerRecorded edit without
        // recording. restackChildren fetches the shared undo manager itself and does not depend on
        // it.
        LayerSteps unrecorded (gui, nullptr);
        restackThroughLayers (canvas, records, action, unrecorded);

        if (gui.getChildWithName (IDs::LAYERS).isValid())
            undo->clearUndoHistory();

        return;
    }

    // Read before any layer is added, since adding one can change the active index.
    const auto hadActive = gui.hasProperty (IDs::activeLayerIndex);
    const auto activeBefore = gui[IDs::activeLayerIndex];
    LayerSteps steps (gui, undo);
    restackThroughLayers (canvas, records, action, steps);
    steps.end();

    // A new layer becomes the active one; the step gives the old one back.
    if (const auto activeAfter = gui[IDs::activeLayerIndex];
        gui.hasProperty (IDs::activeLayerIndex) && (! hadActive || activeAfter != activeBefore))
    {
        // Puts the old state back silently so that the recorded write below sees it as the value
        // to return to. Going from 0 to 2, the property is reset to 0 and then set to 2 through
        // the undo manager; without the reset that write would change nothing and record nothing.
        if (hadActive)
            gui.setProperty (IDs::activeLayerIndex, activeBefore, nullptr);
        else
            gui.removeProperty (IDs::activeLayerIndex, nullptr);

        gui.setProperty (IDs::activeLayerIndex, activeAfter, undo);
    }
}

void SelectionAlignment::restackThroughLayers (GUIView& canvas, const juce::Array<Record>& records,
                                               int action, LayerSteps& steps)
{
    auto gui = canvas.getGuiNode();
    auto* undo = steps.undo;

    // Every selected component gets a layer of its own, so that its layer can move alone.
    for (const auto& record : records)
    {
        const auto layerId = record.node[IDs::layerID].toString();

        if (layerId.isNotEmpty())
        {
            // A layer counts as shared when another child of the GUI node carries the same id. A
            // component that already has a layer to itself keeps it.
            bool shared = false;

            for (const auto& child : gui)
                if (child != record.node && child[IDs::layerID].toString() == layerId)
                    shared = true;

            if (! shared)
                continue;
        }

        // Remembered before the component changes layer, so that its new layer can be moved to
        // where the component was in the stack.
        const auto oldPosition = canvas.getLayerIndexOfComponent (record.compIndex);

        // An empty active layer is taken and renamed rather than a new one made.
        auto active = getLayerAtFlatIndex (gui, canvas.getActiveLayerIndex());
        // A deep copy, because addLayer may change the active layer in place and its old
        // properties are needed for the undo step.
        const auto activeBefore = active.createCopy();
        const auto layersBefore = canvas.countLayers();
        steps.aboutToEdit();
        const auto newId =
            canvas.addLayer (record.node.getType().toString() + " " + juce::String (record.compIndex));

        // The component keeps the layer it had. If that leaves two selected components at one
        // position, the check after the loop switches to reordering children.
        if (newId.isEmpty())
            continue;

        // The layer count tells the two outcomes of addLayer apart: more layers means a new one to
        // record, an unchanged count means the active layer was taken over.
        if (undo != nullptr && canvas.countLayers() > layersBefore)
        {
            CanvasLayerActions::adoptLayer (gui, newId, *undo);
        }
        else if (undo != nullptr && active.isValid())
        {
            const auto taken = active.createCopy();
            // Same approach as for the active index in restack: return to the old properties
            // unrecorded, then apply the new ones through the undo manager so that undo has
            // something to restore.
            active.copyPropertiesFrom (activeBefore, nullptr);
            active.copyPropertiesFrom (taken, undo);
        }

        auto node = record.node;
        node.setProperty (IDs::layerID, newId, undo);
        // Looked up only after the node carries the new layer id, because the position belongs to
        // the component's current layer.
        const auto newPosition = canvas.getLayerIndexOfComponent (record.compIndex);

        if (oldPosition >= 0 && newPosition >= 0 && oldPosition != newPosition)
            moveLayerRecorded (canvas, newPosition, oldPosition, steps);
    }

    juce::Array<std::pair<int, int>> pairs;
    juce::Array<int> positions;

    for (const auto& record : records)
        if (const auto position = canvas.getLayerIndexOfComponent (record.compIndex); position >= 0)
        {
            pairs.add ({ record.compIndex, position });
            positions.addIfNotAlreadyThere (position);
        }

    // Layers are moved only if every record has a position and no two share one. Two components
    // both at position 2 give two pairs but one distinct position, so the children are reordered
    // instead.
    if (pairs.size() == records.size() && positions.size() == pairs.size())
        restackLayers (canvas, std::move (pairs), action, steps);
    else
        restackChildren (canvas, records, action);
}

void SelectionAlignment::moveLayerRecorded (GUIView& canvas, int from, int to, LayerSteps& steps)
{
    // A layer put before itself stays.
    if (from == to)
        return;

    auto gui = canvas.getGuiNode();
    // The layer, its parent and its index there are taken before the move; afterwards the flat
    // index "from" may name another layer, and the old place could no longer be read.
    const auto layer = getLayerAtFlatIndex (gui, from);
    const auto parent = layer.getParent();
    const auto index = parent.indexOf (layer);

    steps.aboutToEdit();
    canvas.moveLayerAndRefresh (from, to);

    if (steps.undo != nullptr)
        CanvasLayerActions::recordLayerMove (gui, ::getLayerId (layer), parent, index, *steps.undo);
}

void SelectionAlignment::restackLayers (GUIView& canvas, juce::Array<std::pair<int, int>> pairs, int action,
                                        LayerSteps& steps)
{
    // Sorted by position, with 0 at the front, so that the loop can start from the end the layers
    // move towards.
    std::sort (pairs.begin(), pairs.end(), [] (const auto& a, const auto& b) { return a.second < b.second; });

    const auto count = canvas.countLayers();
    const bool ascending = action == selectionBringToFront || action == selectionBringForward;
    // The next target slot, used only by the two "all the way" actions. Bring to Front with layers
    // at 3 and 5 targets 0 and then 1; Send to Back among six layers at 1 and 3 sends 3 to 5 and
    // then 1 to 4. Both keep the selected layers in their order.
    int k = action == selectionBringToFront ? 0 : count - 1;

    for (int i = 0; i < pairs.size(); ++i)
    {
        const auto& pair = pairs.getReference (ascending ? i : pairs.size() - 1 - i);
        // Read again on each pass, because earlier moves may have shifted this layer since the
        // pairs were collected.
        const auto position = canvas.getLayerIndexOfComponent (pair.first);

        if (position < 0)
        {
            if (action == selectionSendToBack)
                --k;

            continue;
        }

        switch (action)
        {
            case selectionBringToFront:
                moveLayerRecorded (canvas, position, k++, steps);
                break;
            case selectionSendToBack:
                moveLayerRecorded (canvas, position, k--, steps);
                break;
            case selectionBringForward:
                // Neighbours at 2 and 3 go to 1 and then 2: the front one leaves first, so the one
                // behind steps into the freed place. The limit keeps the front layer at 0.
                moveLayerRecorded (canvas, position, juce::jmax (position - 1, 0), steps);
                break;
            case selectionSendBackward:
                moveLayerRecorded (canvas, position, juce::jmin (position + 1, count - 1), steps);
                break;
            default:
                break;
        }
    }
}

// The fallback that reorders the component nodes inside the GUI node. The direction is the reverse
// of the layer positions: here a higher index is further in front.
void SelectionAlignment::restackChildren (GUIView& canvas, const juce::Array<Record>& records, int action)
{
    auto gui = canvas.getGuiNode();
    auto* undo = KUndoManager::getInstance();
    juce::Array<int> indices;

    for (const auto& record : records)
        if (const auto index = gui.indexOf (record.node); index >= 0)
            indices.add (index);

    std::sort (indices.begin(), indices.end());

    // Later children are drawn in front.
    const auto last = gui.getNumChildren() - 1;
    // The indices are collected once, so the order must keep the remaining ones valid. For the
    // forward actions the highest goes first: with 1 and 3 selected, moving 3 towards the end
    // leaves child 1 at index 1. The backward actions start with the lowest for the same reason.
    const bool ascending = action == selectionSendToBack || action == selectionSendBackward;

    for (int i = 0; i < indices.size(); ++i)
    {
        const auto index = indices[ascending ? i : indices.size() - 1 - i];

        switch (action)
        {
            case selectionBringToFront:
                gui.moveChild (index, last, undo);
                break;
            case selectionSendToBack:
                gui.moveChild (index, 0, undo);
                break;
            case selectionBringForward:
                gui.moveChild (index, juce::jmin (index + 1, last), undo);
                break;
            case selectionSendBackward:
                // The lower limit matters, because ValueTree::moveChild takes a negative index to
                // mean the end of the list, which would bring the backmost child to the front.
                gui.moveChild (index, juce::jmax (index - 1, 0), undo);
                break;
            default:
                break;
        }
    }
}
