#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

/**
    The one undo history of the program, shared by every editor and kept from
    start-up to shutdown.

    Undoable tree edits pass getInstance() to the juce::ValueTree operation after
    beginning a named transaction with beginUndoTransaction().
*/
class KUndoManager : public juce::UndoManager
{
public:
    /** Clears the shared instance pointer if it points at this manager. */
    ~KUndoManager() override;

    /** Returns the shared manager, creating it on first use. Safe from any thread.
        Returns nullptr only when called from inside the manager's own construction.
    */
    static KUndoManager* getInstance();

    /** Deletes the shared manager; a later getInstance() creates a fresh, empty one. */
    static void deleteInstance();

private:
    KUndoManager();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUndoManager)
};

/** Begins a new transaction of the given name on the shared manager: the next
    recorded action starts a new undo step, and later ones join it.
*/
void beginUndoTransaction (const juce::String& transactionName);

/** Undoes the newest transaction of the shared manager; does nothing when there is none. */
void undoLastTransaction();

/** Redoes the transaction undone last; does nothing when there is none. */
void redoLastTransaction();
