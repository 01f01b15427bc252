/*
 * Runs an editable grid of lanes and steps on the canvas, turning presses, drags, menu choices and
 * dropped files into step edits, lane operations, sample assignments or moves of the grid itself.
 * The node holds the content and the model is rebuilt from it; EditBatch folds many node writes
 * into one rebuild, and pushLane then passes a changed lane on. mouseDown picks one gesture and
 * sets its flags, mouseDrag follows them, and mouseUp commits changed bounds and clears them.
 * Canvas, listener and dialog calls can delete the grid, hence the SafePointers.
 */
#include "KPatternGridDesign.h"

#include "GUI/ControlDialogs.h"
#include "GUI/PatternGridCellEditor.h"
#include "GUI/PatternGridPresets.h"
#include "Parameters/Identifiers.h"
#include "Parameters/KUndoManager.h"
#include "Parameters/ListenerCalls.h"

namespace
{
constexpr int patternGridDefaultWidth = 720;
constexpr int patternGridDefaultHeight = 280;
constexpr float patternGridPaintThreshold = 0.02f;

bool patternGridIsEdgeZone (DragZone zone)
{
    // One edge bit is enough, so corners count as edges; a zone without bits is the inside of the
    // grid.
    return (zone.getZoneFlags() & (DragZone::left | DragZone::right | DragZone::top | DragZone::bottom)) != 0;
}
} // namespace

/** Edits inside it re-read the model once, at the end, instead of at every property. */
class KPatternGridDesign::EditBatch
{
public:
    // Batches nest: each remembers the flags it found, so an inner one neither ends the outer
    // one's deferral nor rebuilds early.
    explicit EditBatch (KPatternGridDesign& d, bool suppressImports = false)
        : design (d)
        , wasDeferred (d.modelRebuildDeferred)
        , importsWereSuppressed (d.importsSuppressed)
    {
        design.modelRebuildDeferred = true;
        // Suppression can be added but not lifted: an inner batch that does not ask for it keeps
        // the outer one's.
        design.importsSuppressed = importsWereSuppressed || suppressImports;
    }

    ~EditBatch()
    {
        design.importsSuppressed = importsWereSuppressed;
        design.modelRebuildDeferred = wasDeferred;

        // The outermost batch alone found the flag unset, so it does the one rebuild.
        if (! wasDeferred)
            design.model.rebuild();
    }

private:
    // The destructor writes to the design, so the design has to outlive the batch.
    KPatternGridDesign& design;
    const bool wasDeferred, importsWereSuppressed;

    JUCE_DECLARE_NON_COPYABLE (EditBatch)
};

//==============================================================================
DesignWrapper::Settings KPatternGridDesign::makeSettings()
{
    // The grid handles its own gestures; the base keeps its move step's name and its removal.
    Settings s;
    // Used by mouseDown and mouseUp, which begin the move and resize steps themselves.
    s.movingTransactionName = "Move Pattern Grid";
    s.removal = Removal::deferred;
    s.removalUndoName = "Remove Pattern Grid";
    return s;
}

KPatternGridDesign::KPatternGridDesign (const juce::ValueTree& gridNode)
    : DesignWrapper (gridNode, makeSettings())
    , model (gridNode)
{
    // The grid draws itself and keeps no look-and-feel of its own.
    setLookAndFeel (nullptr);

    reloadLaneCount();
    rebuildModel();
    setBoundsFromNode();
    // The timer runs in both modes; timerCallback does nothing unless the grid is live.
    startTimer (timerIntervalMs);
    getProperties().set (IDs::tutorialKey, "gui.patterngrid");
}

KPatternGridDesign::~KPatternGridDesign() { stopTimer(); }

void KPatternGridDesign::setLiveMode (bool shouldBeLive)
{
    liveMode = shouldBeLive;
    // The same in both modes: mouseDown itself branches on liveMode, so the grid needs its clicks
    // while live as well.
    setInterceptsMouseClicks (true, false);
    repaint();
}

// Does more than its name says: reads the lane count again, imports the lanes from their targets
// and rebuilds the model.
void KPatternGridDesign::refreshLabel()
{
    reloadLaneCount();
    rebuildModel();
    repaint();
}

void KPatternGridDesign::reloadLaneCount()
{
    const EditBatch batch (*this);
    // The count comes first because the import loop runs over it. The batch holds the rebuild back
    // until the last lane is in.
    model.readLaneCount();

    for (int i = 0; i < model.getNumLanes(); ++i)
        model.importLaneFromTarget (i);
}

void KPatternGridDesign::rebuildModel() { model.rebuild(); }

PatternGridLayout KPatternGridDesign::getLayout() const
{
    // Computed afresh at each call from the current size and counts, so a layout kept across a
    // resize or a count change is out of date.
    return { getWidth(), getHeight(), model.getNumSteps(), model.getNumLanes() };
}

void KPatternGridDesign::setBoundsFromNode()
{
    setBounds (static_cast<int> (node.getProperty (IDs::x, 0)),
               static_cast<int> (node.getProperty (IDs::y, 0)),
               static_cast<int> (node.getProperty (IDs::w, patternGridDefaultWidth)),
               static_cast<int> (node.getProperty (IDs::h, patternGridDefaultHeight)));
}

//==============================================================================
void KPatternGridDesign::nodePropertyChanged (const juce::Identifier& property)
{
    if (property == IDs::x || property == IDs::y || property == IDs::w || property == IDs::h)
    {
        // While the grid is being dragged the component leads and the node follows. Without this
        // test the first of commitBounds's four writes would pull the grid back to a half-updated
        // rectangle.
        if (! boundsChanging)
            setBoundsFromNode();

        return;
    }

    const auto name = property.toString();

    if (name.startsWith ("lane") && name.endsWith ("_linkID"))
    {
        // Cuts off "lane" (4 characters) and "_linkID" (7): "lane12_linkID" has 13, so substring
        // (4, 6) gives "12".
        const auto number = name.substring (4, name.length() - 7);

        // Digits are required because getIntValue would otherwise read a leading number out of a
        // longer name, or 0 out of an empty one.
        if (number.isNotEmpty() && number.containsOnly ("0123456789"))
        {
            // A new link brings in the content of its target, except while a preset loads. The
            // canvas hears about the link either way.
            if (! importsSuppressed)
            {
                const EditBatch batch (*this);
                model.importLaneFromTarget (number.getIntValue());
            }

            if (auto* canvas = findCanvas())
                canvas->announceLinkTarget (node.getProperty (property).toString());
        }
    }

    // Inside a batch the rebuild is left to the batch's end. The repaint may still be asked for
    // now, since JUCE paints later, when the model is up to date.
    if (! modelRebuildDeferred)
        model.rebuild();

    repaint();
}

//==============================================================================
void KPatternGridDesign::setCell (int lane, int step, float value)
{
    // Cells outside the grid are ignored. No transaction begins here, so the cells of one painting
    // drag share the step begun at the press.
    if (! model.isValidCell (lane, step))
        return;

    model.setStepValue (lane, step, juce::jlimit (0.0f, 1.0f, value));
    // Pushed after the write, so that the lane goes out with the new value.
    pushLane (lane);

    // The index is read before the edited callback runs, because the grid may be gone after it.
    const auto compIndex = getCompIndex();
    juce::Component::SafePointer<KPatternGridDesign> safeThis (this);

    if (auto* canvas = findCanvas())
        if (const auto edited = canvas->getPatternGridEditedCallback())
            edited (compIndex, lane);

    if (safeThis != nullptr)
        repaint();
}

int KPatternGridDesign::getRatchet (int lane, int step) const { return model.getRatchet (lane, step); }

void KPatternGridDesign::setRatchet (int lane, int step, int count)
{
    if (! model.isValidCell (lane, step))
        return;

    model.writeRatchet (lane, step, count);
    pushLane (lane);
    repaint();
}

void KPatternGridDesign::cycleRatchet (int lane, int step)
{
    if (! model.isValidCell (lane, step))
        return;

    beginUndoTransaction ("Cycle Pattern Ratchet");
    // Goes 1, 2, 3, 4 and back to 1: a count of 3 gives 3 % 4 + 1 = 4, and 4 gives 0 + 1 = 1.
    setRatchet (lane, step, getRatchet (lane, step) % 4 + 1);
}

void KPatternGridDesign::clearLane (int lane, bool push)
{
    if (! model.isValidLane (lane))
        return;

    {
        // The block closes the batch before the push, so the model has been rebuilt when the lane
        // goes out.
        const EditBatch batch (*this);
        model.clearLane (lane);
    }

    if (push && model.getGuiNode().isValid())
        pushLane (lane);

    repaint();
}

void KPatternGridDesign::randomizeAllLanes()
{
    for (int i = 0; i < model.getNumLanes(); ++i)
    {
        {
            // One batch per lane rather than one for the loop, so each lane is rebuilt before it
            // is pushed.
            const EditBatch batch (*this);
            model.randomiseLane (i);
        }

        if (model.getGuiNode().isValid())
            pushLane (i);
    }

    repaint();
}

void KPatternGridDesign::writeLaneToNode (int lane)
{
    const EditBatch batch (*this);
    model.writeLaneToNode (lane);
}

void KPatternGridDesign::pushLane (int lane)
{
    if (model.isValidLane (lane))
        model.pushLane (lane);
}

void KPatternGridDesign::pushAllLanes()
{
    // The loop stays within the lane count, so it can skip the index check of pushLane.
    for (int i = 0; i < model.getNumLanes(); ++i)
        model.pushLane (i);
}

void KPatternGridDesign::duplicateLane (int lane)
{
    if (! model.isValidLane (lane))
        return;

    beginUndoTransaction ("Duplicate Pattern Lane");
    // The copy overwrites the next lane instead of making room. With 4 lanes, duplicating lane 1
    // replaces lane 2, while duplicating lane 3 adds lane 4 first.
    const auto target = lane + 1;

    if (lane == model.getNumLanes() - 1)
    {
        if (model.getNumLanes() >= PatternGridModel::maxLanes)
            return;

        // The target index equals the old lane count here, so the count has to grow and the model
        // be rebuilt before the copy.
        node.setProperty (IDs::numLanes, model.getNumLanes() + 1, KUndoManager::getInstance());
        rebuildModel();
    }

    {
        const EditBatch batch (*this);
        model.copyLane (lane, target);
    }

    if (model.getGuiNode().isValid())
        pushLane (target);

    repaint();
}

void KPatternGridDesign::removeLane (int lane)
{
    if (! model.isValidLane (lane))
        return;

    const auto numLanes = model.getNumLanes();

    // The last remaining lane is emptied instead of removed, so this path never brings the count
    // down to 0.
    if (numLanes == 1)
    {
        clearLane (lane, true);
        return;
    }

    beginUndoTransaction ("Remove Pattern Lane");

    {
        const EditBatch batch (*this);

        // Closes the gap by moving the later lanes up. Ascending order reads each lane before it
        // is overwritten: removing lane 1 of 4 copies 2 to 1, then 3 to 2.
        for (int k = lane; k < numLanes - 1; ++k)
            model.copyLane (k + 1, k);
    }

    // Lowered after the shift, so that the last lane still counts while it is being copied.
    node.setProperty (IDs::numLanes, numLanes - 1, KUndoManager::getInstance());
    rebuildModel();
    // The lanes from the removed one on now hold other content, so a push of a single lane would
    // not do.
    pushAllLanes();
    repaint();
}

//==============================================================================
bool KPatternGridDesign::isAudioFile (const juce::File& file)
{
    // Looks at the name alone and ignores case; whether the file exists is for the callers to
    // check.
    return file.hasFileExtension (".wav;.aif;.aiff;.flac;.ogg;.mp3");
}

void KPatternGridDesign::assignSampleToLane (int lane, const juce::File& file)
{
    if (! model.isValidLane (lane) || ! file.existsAsFile() || ! isAudioFile (file))
        return;

    beginUndoTransaction ("Assign Pattern Grid Sample");
    writeSampleToLane (lane, file);
}

void KPatternGridDesign::assignSortedSamples (const juce::Array<juce::File>& files)
{
    juce::Array<juce::File> samples;

    for (const auto& file : files)
        if (isAudioFile (file) && file.existsAsFile())
            samples.add (file);

    // Returns before a transaction begins, so a list without usable files starts no step.
    if (samples.isEmpty())
        return;

    // Compares file names without their folders and ignores case; files with equal names keep the
    // order they came in.
    std::stable_sort (samples.begin(), samples.end(),
                      [] (const juce::File& a, const juce::File& b)
                      { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });

    beginUndoTransaction ("Assign Sorted Pattern Grid Samples");
    juce::Component::SafePointer<KPatternGridDesign> safeThis (this);
    int lane = 0;

    for (const auto& file : samples)
    {
        // Skips step lanes without a drum link. With a plain step lane 0, a "drum:3" lane 1 and a
        // sample lane 2, the first file goes to lane 1 and the second to lane 2.
        while (lane < model.getNumLanes() && model.getLane (lane).mode == LaneMode::step &&
               ! model.getLane (lane).linkID.startsWith ("drum:"))
            ++lane;

        // Files left over once the lanes run out are not assigned.
        if (lane >= model.getNumLanes())
            return;

        writeSampleToLane (lane++, file);

        if (safeThis == nullptr)
            return;
    }
}

void KPatternGridDesign::writeSampleToLane (int lane, const juce::File& file)
{
    // Only a step lane switches to "sample"; a lane in another mode keeps it and just gets the new
    // file.
    const auto wasStepLane = model.getLane (lane).mode == LaneMode::step;

    {
        const EditBatch batch (*this);
        node.setProperty (PatternGridKeys::samplePath (lane), file.getFullPathName(), nullptr);
        node.setProperty (PatternGridKeys::sampleName (lane), file.getFileNameWithoutExtension(), nullptr);

        if (wasStepLane)
            node.setProperty (PatternGridKeys::mode (lane), "sample", nullptr);
    }

    // The batch has closed by now, so listeners meet a model that already knows the sample.
    const auto compIndex = getCompIndex();
    juce::Component::SafePointer<KPatternGridDesign> safeThis (this);
    callListeners (listeners,
                   [compIndex, lane, &file] (Listener& l) { l.laneSampleAssigned (compIndex, lane, file); });

    if (safeThis != nullptr)
        repaint();
}

void KPatternGridDesign::setTransportPlaying (bool play)
{
    // Pressing Play while playing, or Stop while stopped, reaches no listener.
    if (transportPlaying == play)
        return;

    // Set before the listeners run, so one that calls back with the same state stops at the test
    // above.
    transportPlaying = play;
    const auto compIndex = getCompIndex();
    juce::Component::SafePointer<KPatternGridDesign> safeThis (this);
    callListeners (listeners, [compIndex, play] (Listener& l) { l.transportRequested (compIndex, play); });

    if (safeThis != nullptr)
        repaint();
}

//==============================================================================
void KPatternGridDesign::openCellEditor (int lane, int step)
{
    if (! model.isValidCell (lane, step))
        return;

    // A reference into the model, good only until the dialog opens: the model may be rebuilt while
    // the dialog runs.
    const auto& source = model.getLane (lane);
    PatternGridCellEditor::Values values;
    values.velocity = source.steps[(size_t) step];
    values.ratchet = getRatchet (lane, step);
    values.octave = static_cast<int> (node.getProperty (PatternGridKeys::octave (lane, step), 0));
    values.pitch = static_cast<float> (node.getProperty (PatternGridKeys::pitch (lane, step), 0.0f));

    // Pitch is offered for step lanes and for lanes linked to a target whose id starts with "arp".
    const auto showPitch = source.mode == LaneMode::step || source.linkID.startsWith ("arp");
    auto window = std::make_unique<PatternGridCellEditorWindow> (
        std::make_unique<PatternGridCellEditor> (lane, step, values, source.isDrumLike(), showPitch),
        showPitch);

    juce::Component::SafePointer<KPatternGridDesign> safeThis (this);
    const auto result = ControlDialogs::getInstance().runModalWindow (*window);
    // The values live in the window's editor, so they are copied out before the window is
    // destroyed, whatever the result.
    const auto edited = window->getEditor()->getValues();
    window.reset();

    // The modal loop ran the whole program: the grid may be gone, or its cell.
    if (result != 1 || safeThis == nullptr || ! model.isValidCell (lane, step))
        return;

    beginUndoTransaction ("Edit Pattern Cell");
    setCell (lane, step, edited.velocity);

    if (safeThis == nullptr)
        return;

    setRatchet (lane, step, edited.ratchet);
    node.setProperty (PatternGridKeys::octave (lane, step), edited.octave, nullptr);
    node.setProperty (PatternGridKeys::pitch (lane, step), edited.pitch, nullptr);
    // setCell and setRatchet pushed the lane before octave and pitch were written, so it goes out
    // once more with all four values.
    pushLane (lane);
}

void KPatternGridDesign::savePreset (const juce::String& name)
{
    if (name.trim().isEmpty())
        return;

    // Saving writes through the undo manager, so it is a step of its own.
    beginUndoTransaction ("Save Grid Preset");
    auto* undo = KUndoManager::getInstance();
    auto presets = getPatternGridPresets (node);

    // Removes each preset whose name matches without regard to case, so saving "groove" replaces
    // "Groove". The loop runs backwards because a removal shifts the children behind it.
    for (int i = presets.getNumChildren(); --i >= 0;)
        if (presets.getChild (i).getProperty (IDs::name).toString().equalsIgnoreCase (name))
            presets.removeChild (i, undo);

    auto snapshot = makePatternGridSnapshot (node);
    // The snapshot is not in the tree yet, so its name needs no undo; appending it is the undoable
    // change.
    snapshot.setProperty (IDs::name, name, nullptr);
    presets.appendChild (snapshot, undo);
}

void KPatternGridDesign::loadPreset (const juce::String& name)
{
    const auto snapshot = findPatternGridPreset (node, name);

    // An unknown name ends here, before a transaction begins.
    if (! snapshot.isValid())
        return;

    beginUndoTransaction ("Load Pattern Grid Preset");
    auto* undo = KUndoManager::getInstance();

    {
        // The loaded steps win over the targets' older texts: nothing is imported.
        const EditBatch batch (*this, true);

        // Copies what the snapshot holds; node properties it lacks keep their values.
        for (int i = 0; i < snapshot.getNumProperties(); ++i)
        {
            const auto property = snapshot.getPropertyName (i);
            node.setProperty (property, snapshot.getProperty (property), undo);
        }
    }

    model.readLaneCount();
    rebuildModel();
    // With the imports suppressed, the targets still hold their older texts; this push replaces
    // them with the loaded steps.
    pushAllLanes();
    repaint();
}

juce::StringArray KPatternGridDesign::getPresetNames() const { return getPatternGridPresetNames (node); }

void KPatternGridDesign::promptToSavePreset()
{
    ControlDialogs::TextPrompt prompt;
    prompt.title = "Save Grid Preset";
    prompt.message = "Enter a name for this pattern:";
    prompt.editorName = "name";
    prompt.initialText = "My Pattern";
    prompt.confirmButton = "Save";
    prompt.cancelButton = "Cancel";

    juce::Component::SafePointer<KPatternGridDesign> safeThis (this);
    const auto answer = ControlDialogs::getInstance().askForText (prompt);

    // No answer means the prompt was cancelled. A blank name is turned away by savePreset.
    if (answer.has_value() && safeThis != nullptr)
        savePreset (*answer);
}

//==============================================================================
juce::PopupMenu KPatternGridDesign::createGridMenu (int lane, const juce::StringArray& presetNames) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Pattern Grid");
    menu.addItem (duplicateItem, "Duplicate");
    menu.addItem (removeItem, "Remove");
    menu.addSeparator();
    menu.addItem (clearAllLanesItem, "Clear All Lanes");
    menu.addItem (randomizeAllLanesItem, "Randomize All Lanes");

    // Callers pass -1 when no lane is meant, which leaves out the lane entries.
    if (model.isValidLane (lane))
    {
        const auto& source = model.getLane (lane);

        if (source.linkID.startsWith ("drum:"))
        {
            menu.addSeparator();
            menu.addItem (loadSampleItem, "Load Sample for " + source.label);
        }

        menu.addSeparator();
        menu.addItem (clearLaneItem, "Clear Lane");
        menu.addItem (duplicateLaneItem, "Duplicate Lane");
        menu.addItem (removeLaneItem, "Remove Lane");
    }

    juce::PopupMenu stepCounts, laneCounts;
    // The tick marks the current count. A count outside the list, such as 5 lanes after a
    // duplication, leaves all entries unticked.
    const auto steps = model.getNumSteps(), lanes = model.getNumLanes();
    stepCounts.addItem (steps8Item, "8 Steps", true, steps == 8);
    stepCounts.addItem (steps16Item, "16 Steps", true, steps == 16);
    stepCounts.addItem (steps32Item, "32 Steps", true, steps == 32);
    laneCounts.addItem (lanes4Item, "4 Lanes", true, lanes == 4);
    laneCounts.addItem (lanes8Item, "8 Lanes", true, lanes == 8);
    laneCounts.addItem (lanes12Item, "12 Lanes", true, lanes == 12);
    laneCounts.addItem (lanes16Item, "16 Lanes", true, lanes == 16);

    menu.addSeparator();
    menu.addSubMenu ("Step Count", stepCounts);
    menu.addSubMenu ("Lane Count", laneCounts);
    menu.addSeparator();
    menu.addItem (savePresetItem, "Save Grid Preset...");

    if (! presetNames.isEmpty())
    {
        juce::PopupMenu presets;

        // The id carries the position in presetNames, so handleGridMenuResult needs the same list
        // to find the name again.
        for (int k = 0; k < presetNames.size(); ++k)
            presets.addItem (firstPresetItem + k, presetNames[k]);

        menu.addSubMenu ("Load Grid Preset", presets);
    }

    return menu;
}

juce::PopupMenu KPatternGridDesign::createContextMenu() { return createGridMenu (-1, getPresetNames()); }

void KPatternGridDesign::showContextMenu (const juce::MouseEvent& e)
{
    const auto layout = getLayout();
    auto lane = layout.cellAt (e.position).first;

    // A press outside the cells may still be on a lane's header, which picks that lane too.
    if (lane < 0)
        lane = layout.laneAt (e.position);

    // Taken once for both the menu and its callback, so a preset saved or removed while the menu
    // is open cannot shift the ids.
    const auto presetNames = getPresetNames();
    const auto screen = e.getScreenPosition();
    juce::Component::SafePointer<KPatternGridDesign> safeThis (this);

    createGridMenu (lane, presetNames)
        .showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ screen.x, screen.y, 1, 1 }),
                        [safeThis, lane, presetNames] (int result)
                        {
                            if (safeThis != nullptr)
                                safeThis->handleGridMenuResult (result, lane, presetNames);
                        });
}

void KPatternGridDesign::handleMenuResult (int result)
{
    // A result that arrives this way has no lane, so the lane actions do nothing with it.
    handleGridMenuResult (result, -1, getPresetNames());
}

void KPatternGridDesign::handleGridMenuResult (int result, int lane, const juce::StringArray& presetNames)
{
    auto* undo = KUndoManager::getInstance();

    const auto setCount = [this, undo] (const char* transaction, const juce::Identifier& property, int count)
    {
        beginUndoTransaction (transaction);
        // Needs no rebuild here: the write comes back through nodePropertyChanged, which rebuilds
        // and repaints. Choosing the current count changes nothing, and ValueTree then sends no
        // message.
        node.setProperty (property, count, undo);
    };

    switch (result)
    {
        case duplicateItem:
            requestDuplicate();
            break;
        case removeItem:
            // The menu has its own id for removal, translated here to the one the base class
            // handles. Without a canvas the choice is ignored.
            if (findCanvas() != nullptr)
                DesignWrapper::handleMenuResult (removeResult);
            break;
        case clearAllLanesItem:
            // Begun once before the loop; clearLane begins none itself, so all lanes share this
            // step.
            beginUndoTransaction ("Clear Pattern Grid");

            for (int i = 0; i < model.getNumLanes(); ++i)
                clearLane (i, true);
            break;
        case randomizeAllLanesItem:
            beginUndoTransaction ("Randomize Pattern Grid");
            randomizeAllLanes();
            break;
        case loadSampleItem:
            // The lane was noted when the menu opened, and lanes or links may have changed since,
            // so both are tested again.
            if (model.isValidLane (lane) && model.getLane (lane).linkID.startsWith ("drum:"))
            {
                const auto compIndex = getCompIndex();
                // "drum:" is 5 characters long, so "drum:12" gives pad 12.
                const auto pad = model.getLane (lane).linkID.substring (5).getIntValue();
                callListeners (listeners,
                               [compIndex, pad] (Listener& l) { l.drumSampleRequested (compIndex, pad); });
            }
            break;
        case clearLaneItem:
            if (model.isValidLane (lane))
            {
                beginUndoTransaction ("Clear Pattern Lane");
                clearLane (lane, true);
            }
            break;
        case duplicateLaneItem:
            duplicateLane (lane);
            break;
        case removeLaneItem:
            removeLane (lane);
            break;
        // The counts are undoable edits, each a step of its own.
        case steps8Item:
            setCount ("Step Count", IDs::numSteps, 8);
            break;
        case steps16Item:
            setCount ("Step Count", IDs::numSteps, 16);
            break;
        case steps32Item:
            setCount ("Step Count", IDs::numSteps, 32);
            break;
        case lanes4Item:
            setCount ("Lane Count", IDs::numLanes, 4);
            break;
        case lanes8Item:
            setCount ("Lane Count", IDs::numLanes, 8);
            break;
        case lanes12Item:
            setCount ("Lane Count", IDs::numLanes, 12);
            break;
        case lanes16Item:
            setCount ("Lane Count", IDs::numLanes, 16);
            break;
        case savePresetItem:
            promptToSavePreset();
            break;
        default:
            // With 3 names, the ids from firstPresetItem to firstPresetItem + 2 load a preset;
            // other ids are ignored.
            if (result >= firstPresetItem && result < firstPresetItem + presetNames.size())
                loadPreset (presetNames[result - firstPresetItem]);
            break;
    }
}

void KPatternGridDesign::requestDuplicate()
{
    const auto compIndex = getCompIndex();
    callListeners (listeners, [compIndex] (Listener& l) { l.duplicateRequested (compIndex); });
}

//==============================================================================
void KPatternGridDesign::mouseMove (const juce::MouseEvent& e)
{
    // While live the resize zone is not updated and may be a leftover from editing, which is why
    // mouseUp tests liveMode before using it.
    if (! liveMode)
        DesignWrapper::mouseMove (e);

    // During a move or resize the hovered cell stays as it was, since the grid itself follows the
    // pointer.
    if (! moving && ! boundsChanging)
    {
        const auto [lane, step] = getLayout().cellAt (e.position);
        hoveredLane = lane;
        hoveredStep = step;
    }

    repaint();
}

// Overridden as empty so that the base's enter handling does not run; mouseMove sets the hovered
// cell.
void KPatternGridDesign::mouseEnter (const juce::MouseEvent&) {}

void KPatternGridDesign::mouseExit (const juce::MouseEvent&)
{
    hoveredLane = hoveredStep = -1;
    repaint();
}

void KPatternGridDesign::mouseDown (const juce::MouseEvent& e)
{
    // The cases below go by precedence: right press, transport buttons, link, selection, live
    // edit, resize, cell editor or ratchet, move, and last painting. Each returns once it applies,
    // except selection, which goes on to the cases after it.
    const auto layout = getLayout();
    const auto position = e.position;
    const auto compIndex = getCompIndex();
    auto* canvas = findCanvas();
    juce::Component::SafePointer<KPatternGridDesign> safeThis (this);
    resizing = false;

    if (e.mods.isRightButtonDown())
    {
        if (canvas != nullptr)
        {
            canvas->selectComponent (compIndex, e.mods.isCtrlDown());

            if (safeThis == nullptr)
                return;
        }

        showContextMenu (e);
        return;
    }

    // Tested ahead of the selection, so Play and Stop work in both modes and leave the selection
    // alone.
    if (layout.getPlayButton().contains (position))
    {
        setTransportPlaying (true);
        return;
    }

    if (layout.getStopButton().contains (position))
    {
        setTransportPlaying (false);
        return;
    }

    const auto [lane, step] = layout.cellAt (position);
    const auto headerLane = layout.laneAt (position);

    if (canvas != nullptr && ! liveMode && e.mods.isAltDown() && (headerLane >= 0 || lane >= 0))
    {
        // A press on the header links the whole lane, told by step -1; a press on a cell links
        // that step.
        if (headerLane >= 0)
            canvas->applyPendingLaneLink (compIndex, headerLane, -1);
        else
            canvas->applyPendingLaneLink (compIndex, lane, step);

        return;
    }

    if (canvas != nullptr)
    {
        // Selecting can rebuild the canvas's designs.
        canvas->selectComponent (compIndex, e.mods.isCtrlDown());

        if (safeThis == nullptr)
            return;
    }

    const auto doubleClick = e.getNumberOfClicks() >= 2;

    if (liveMode)
    {
        if (lane < 0)
            return;

        // A plain press switches the cell: a value up to 0.5 becomes 1, a higher one 0, so 0.5
        // turns on and 0.6 turns off.
        if (doubleClick)
            openCellEditor (lane, step);
        else if (e.mods.isCtrlDown())
            cycleRatchet (lane, step);
        else
            setCell (lane, step, model.getLane (lane).steps[(size_t) step] <= 0.5f ? 1.0f : 0.0f);

        return;
    }

    DesignWrapper::mouseMove (e); // the resize zone of the press
    // A resize starts from these bounds and a move from the offset below, so both are noted before
    // the gesture is chosen.
    boundsAtMouseDown = getBounds();
    mouseDownOffset = e.getPosition();
    boundsChanging = false;

    if (patternGridIsEdgeZone (dragZone))
    {
        // boundsChanging stays false until the first drag, unlike for a move, which sets it at the
        // press.
        resizing = true;
        return;
    }

    if (lane >= 0 && (doubleClick || e.mods.isCtrlDown()))
    {
        if (doubleClick)
            openCellEditor (lane, step);
        else
            cycleRatchet (lane, step);

        return;
    }

    const auto inHeaderBand =
        position.y < PatternGridLayout::headerHeight && position.x >= PatternGridLayout::stepAreaX;

    // Anything that is not a cell moves the grid, and so does the band above the steps; with Shift
    // held a cell does too.
    if (e.mods.isShiftDown() || inHeaderBand || headerLane >= 0 || lane < 0)
    {
        beginUndoTransaction (settings.movingTransactionName);
        moving = boundsChanging = true;
        return;
    }

    painting = true;
    paintLane = lane;
    paintStep = step;
    // A cell above 0.05 counts as filled and is cleared; otherwise it takes the value at the
    // pointer's height. This first value also decides what the drag does.
    paintValue =
        model.getLane (lane).steps[(size_t) step] > 0.05f ? 0.0f : layout.valueFromY (lane, position.y);
    beginUndoTransaction ("Edit Pattern Grid");
    setCell (lane, step, paintValue);
}

void KPatternGridDesign::mouseDrag (const juce::MouseEvent& e)
{
    if (liveMode)
        return;

    const auto parentWidth = getParentWidth(), parentHeight = getParentHeight();
    const auto constrain = [this, parentWidth, parentHeight] (juce::Rectangle<int> r)
    {
        // Without a parent there is nothing to clamp against, so the rectangle stays as asked.
        return getParentComponent() != nullptr ? clampBoundsToParent (r, parentWidth, parentHeight, dragZone)
                                               : r;
    };

    if (resizing)
    {
        // Computed from the bounds at the press and the whole offset since then, so clamping on
        // one event does not add up over the drag.
        setBounds (constrain (applyEdgeDrag (dragZone, boundsAtMouseDown, e.getOffsetFromDragStart())));
        boundsChanging = true;
        return;
    }

    if (moving)
    {
        // Positions are relative to the grid, which moves along, so the difference from the press
        // is what is still to go. Pressed at x 30 and now at 42, it moves 12 right, and the
        // pointer is at 30 again.
        setBounds (constrain (getBounds() + (e.getPosition() - mouseDownOffset)));
        return;
    }

    if (! painting)
        return;

    const auto layout = getLayout();
    const auto [lane, step] = layout.cellAt (e.position);

    if (lane < 0)
        return;

    // If the press wrote 0.7, the drag puts 0.7 into each cell it crosses. If it cleared a cell, a
    // cell takes its value from the pointer's height instead. Drum lanes get just 1 or 0.
    const auto paints = paintValue > patternGridPaintThreshold;
    const auto value = model.getLane (lane).linkID.startsWith ("drum:")
                           ? (paints ? 1.0f : 0.0f)
                           : (paints ? paintValue : layout.valueFromY (lane, e.position.y));
    setCell (lane, step, value);
}

void KPatternGridDesign::mouseUp (const juce::MouseEvent&)
{
    if (boundsChanging || (! liveMode && patternGridIsEdgeZone (dragZone)))
    {
        // A resize begins no step at its press; its release is a step of its own.
        if (! moving)
            beginUndoTransaction (settings.movingTransactionName);

        commitBounds (getBounds());
    }

    // Cleared after commitBounds, because nodePropertyChanged tests boundsChanging while the
    // writes come in.
    painting = moving = boundsChanging = resizing = false;
    paintLane = paintStep = -1;
}

void KPatternGridDesign::commitBounds (juce::Rectangle<int> bounds)
{
    if (auto* parent = getParentComponent())
        bounds = clampBoundsToParent (bounds, parent->getWidth(), parent->getHeight(), dragZone);

    if (auto* canvas = findCanvas())
        bounds = canvas->snapBoundsToGrid (bounds, model.getGuiNode(), dragZone.getZoneFlags() == 0);

    setBounds (bounds);

    // A second handle to the same tree, so the four undoable writes below use nothing but local
    // variables.
    auto tree = node;
    auto* undo = KUndoManager::getInstance();
    tree.setProperty (IDs::x, bounds.getX(), undo);
    tree.setProperty (IDs::y, bounds.getY(), undo);
    tree.setProperty (IDs::w, bounds.getWidth(), undo);
    tree.setProperty (IDs::h, bounds.getHeight(), undo);
}

//==============================================================================
PatternGridPainter::View KPatternGridDesign::makeView() const
{
    // Collected anew for each paint, so a changed border property shows at the repaint that
    // nodePropertyChanged asks for.
    PatternGridPainter::View view;
    view.live = liveMode;
    view.transportPlaying = transportPlaying;
    view.playheadStep = playheadStep;
    view.hoveredLane = hoveredLane;
    view.hoveredStep = hoveredStep;
    view.filesHovering = filesHovering;
    view.fileHoverLane = fileHoverLane;
    view.bannerHovered = bannerHovered;
    view.shape = borderShapeKindFromName (node.getProperty (IDs::borderShape, "Rectangle").toString());
    view.cornerRadius = static_cast<float> (node.getProperty (IDs::borderCornerRadius, 6.0f));
    view.chamfer = static_cast<float> (node.getProperty (IDs::borderChamfer, 16.0f));
    return view;
}

void KPatternGridDesign::paint (juce::Graphics& g)
{
    // Drawing uses the same getLayout() as the mouse code, so a press lands on the cell that is
    // seen there.
    PatternGridPainter::paint (g, getLayout(), model, makeView());
}

void KPatternGridDesign::timerCallback()
{
    if (! liveMode)
        return;

    // Without a provider the playhead stays at its last step.
    if (auto* canvas = findCanvas())
        if (const auto provider = canvas->getCurrentStepProvider())
            playheadStep = provider();

    repaint();
}

//==============================================================================
bool KPatternGridDesign::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One audio file among the dragged ones is enough; filesDropped sorts out the rest. The path
    // test goes first because juce::File expects an absolute path.
    for (const auto& path : files)
        if (juce::File::isAbsolutePath (path) && isAudioFile (juce::File (path)))
            return true;

    return false;
}

void KPatternGridDesign::updateFileHover (int x, int y)
{
    const auto layout = getLayout();
    const auto point = juce::Point<int> (x, y).toFloat();
    fileHoverLane = layout.laneAt (point);
    bannerHovered = layout.getDropBanner().contains (point);
    repaint();
}

void KPatternGridDesign::fileDragEnter (const juce::StringArray&, int x, int y)
{
    filesHovering = true;
    updateFileHover (x, y);
}

void KPatternGridDesign::fileDragMove (const juce::StringArray&, int x, int y) { updateFileHover (x, y); }

void KPatternGridDesign::fileDragExit (const juce::StringArray&)
{
    filesHovering = bannerHovered = false;
    fileHoverLane = -1;
    repaint();
}

void KPatternGridDesign::filesDropped (const juce::StringArray& files, int x, int y)
{
    juce::Array<juce::File> samples;

    for (const auto& path : files)
        if (juce::File::isAbsolutePath (path) && isAudioFile (juce::File (path)))
            samples.add (juce::File (path));

    // Ends the hover display before the empty test, so a drop without a usable file clears it too.
    filesHovering = bannerHovered = false;
    fileHoverLane = -1;
    repaint();

    if (samples.isEmpty())
        return;

    const auto layout = getLayout();
    const auto point = juce::Point<int> (x, y).toFloat();

    // Several files, or one on the banner, are spread over the lanes by name, wherever several
    // were dropped.
    if (samples.size() > 1 || layout.getDropBanner().contains (point))
    {
        assignSortedSamples (samples);
        return;
    }

    // A single file on a lane's header goes to that lane, even a plain step lane, which
    // assignSortedSamples would pass over. Anywhere else it goes to the first lane that takes
    // samples.
    if (const auto lane = layout.laneAt (point); lane >= 0)
        assignSampleToLane (lane, samples.getFirst());
    else
        assignSortedSamples (samples);
}
