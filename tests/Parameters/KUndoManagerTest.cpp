#include "Parameters/KUndoManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace
{
const juce::Identifier valueId ("value");
const juce::Identifier otherId ("other");

// Every test starts and ends without a shared manager, so histories never leak between tests.
class KUndoManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { KUndoManager::deleteInstance(); }
    void TearDown() override { KUndoManager::deleteInstance(); }

    static KUndoManager& undo() { return *KUndoManager::getInstance(); }

    juce::ValueTree tree{ "NODE" };
};

// An action that only takes up space, to measure the history limits exactly.
struct SizedAction : public juce::UndoableAction
{
    explicit SizedAction (int unitsToTake)
        : units (unitsToTake)
    {
    }

    bool perform() override { return true; }
    bool undo() override { return true; }
    int getSizeInUnits() override { return units; }

    int units;
};
} // namespace

TEST_F (KUndoManagerTest, GetInstanceReturnsOneManagerUntilDeleted)
{
    auto* first = KUndoManager::getInstance();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (KUndoManager::getInstance(), first);

    KUndoManager::deleteInstance();
    KUndoManager::deleteInstance(); // a second delete finds nothing to delete

    EXPECT_NE (KUndoManager::getInstance(), nullptr);
}

TEST_F (KUndoManagerTest, NamedTransactionsUndoAndRedoInOrder)
{
    beginUndoTransaction ("A");
    tree.setProperty (valueId, 1, &undo());
    tree.setProperty (otherId, "x", &undo()); // joins "A"

    beginUndoTransaction ("B");
    tree.setProperty (valueId, 2, &undo());

    EXPECT_EQ (undo().getUndoDescription(), "B");

    undoLastTransaction();
    EXPECT_EQ (tree[valueId], juce::var (1));
    EXPECT_EQ (tree[otherId].toString(), "x");
    EXPECT_EQ (undo().getUndoDescription(), "A");
    EXPECT_EQ (undo().getRedoDescription(), "B");

    undoLastTransaction();
    EXPECT_FALSE (tree.hasProperty (valueId));
    EXPECT_FALSE (tree.hasProperty (otherId));
    EXPECT_FALSE (undo().canUndo());
    EXPECT_EQ (undo().getRedoDescription(), "A");

    redoLastTransaction();
    EXPECT_EQ (tree[valueId], juce::var (1));
    EXPECT_EQ (tree[otherId].toString(), "x");

    redoLastTransaction();
    EXPECT_EQ (tree[valueId], juce::var (2));
    EXPECT_FALSE (undo().canRedo());
}

TEST_F (KUndoManagerTest, NameOfABeginWithoutEditWaitsForTheNextRecordedAction)
{
    tree.setProperty (valueId, 1, nullptr);

    // An edit that changes nothing records nothing; the name stays pending.
    beginUndoTransaction ("Select Preset");
    tree.setProperty (valueId, 1, &undo());
    EXPECT_FALSE (undo().canUndo());

    tree.setProperty (valueId, 2, &undo());
    EXPECT_EQ (undo().getUndoDescription(), "Select Preset");

    // A second begin before any edit replaces the pending name.
    beginUndoTransaction ("Unused");
    beginUndoTransaction ("Set Root Note");
    tree.setProperty (valueId, 3, &undo());
    EXPECT_EQ (undo().getUndoDescriptions(), juce::StringArray ("Set Root Note", "Select Preset"));
}

TEST_F (KUndoManagerTest, UndoAndRedoWithNothingToDoChangeNothing)
{
    tree.setProperty (valueId, 5, nullptr);

    undoLastTransaction();
    redoLastTransaction();
    EXPECT_EQ (tree[valueId], juce::var (5));

    beginUndoTransaction ("Edit");
    tree.setProperty (valueId, 6, &undo());
    undoLastTransaction();
    undoLastTransaction(); // past the oldest step
    EXPECT_EQ (tree[valueId], juce::var (5));

    redoLastTransaction();
    redoLastTransaction(); // past the newest step
    EXPECT_EQ (tree[valueId], juce::var (6));
}

TEST_F (KUndoManagerTest, ManySmallTransactionsAreAllUndoable)
{
    constexpr int numSteps = 45;

    for (int i = 1; i <= numSteps; ++i)
    {
        beginUndoTransaction ("Step " + juce::String (i));
        tree.setProperty (valueId, i, &undo());
    }

    EXPECT_EQ (undo().getUndoDescriptions().size(), numSteps);

    for (int i = numSteps; i >= 1; --i)
    {
        EXPECT_EQ (tree[valueId], juce::var (i));
        undoLastTransaction();
    }

    EXPECT_FALSE (tree.hasProperty (valueId));
    EXPECT_FALSE (undo().canUndo());
}

// The history keeps at most 30000 units, but never fewer than the 30 newest transactions.
TEST_F (KUndoManagerTest, HistoryIsTrimmedByUnitsButKeepsThirtyTransactions)
{
    const struct
    {
        int unitsPerTransaction;
        int numTransactions;
        int expectedKept;
    } cases[] = {
        { 100, 400, 300 }, // 30000 units exactly is still kept
        { 700, 60, 42 },   // 42 * 700 = 29400 fits, 43 would not
        { 20000, 35, 30 }, // far over the unit limit: the minimum wins
        { 1, 1000, 1000 }, // no cap on the count itself
    };

    for (const auto& c : cases)
    {
        KUndoManager::deleteInstance();

        for (int i = 0; i < c.numTransactions; ++i)
        {
            beginUndoTransaction ("T" + juce::String (i));
            undo().perform (new SizedAction (c.unitsPerTransaction));
        }

        const auto kept = undo().getUndoDescriptions();
        EXPECT_EQ (kept.size(), c.expectedKept) << c.unitsPerTransaction << " units each";
        EXPECT_EQ (kept[0], "T" + juce::String (c.numTransactions - 1)) << "the newest is kept";
        EXPECT_EQ (kept[kept.size() - 1], "T" + juce::String (c.numTransactions - c.expectedKept))
            << "the oldest are dropped first";
    }
}

TEST_F (KUndoManagerTest, DeleteInstanceLeavesAFreshEmptyManager)
{
    beginUndoTransaction ("Before");
    tree.setProperty (valueId, 1, &undo());
    ASSERT_TRUE (undo().canUndo());

    KUndoManager::deleteInstance();

    EXPECT_FALSE (undo().canUndo());
    EXPECT_TRUE (undo().getUndoDescription().isEmpty());

    undoLastTransaction();
    EXPECT_EQ (tree[valueId], juce::var (1));
}

TEST_F (KUndoManagerTest, DeletingTheManagerDirectlyClearsTheSharedPointer)
{
    beginUndoTransaction ("Before");
    tree.setProperty (valueId, 1, &undo());

    auto* old = KUndoManager::getInstance();
    delete old;

    // Occupy the freed block, so a correctly created new manager cannot land at the
    // old address and a dangling pointer shows as the same address.
    const auto blocker = std::make_unique<char[]> (sizeof (KUndoManager));

    auto* fresh = KUndoManager::getInstance();
    ASSERT_NE (fresh, nullptr);
    EXPECT_NE (reinterpret_cast<std::uintptr_t> (fresh), reinterpret_cast<std::uintptr_t> (old));
    EXPECT_FALSE (fresh->canUndo());
}

// While undoing, the manager refuses to record: a listener that writes through it
// during an undo has its write dropped, not applied. Writes without it still apply.
TEST_F (KUndoManagerTest, WritesThroughTheManagerDuringUndoAreRefused)
{
    struct WritingListener : public juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override
        {
            if (! armed || property != valueId)
                return;

            ++calls;
            changed.setProperty ("throughUndo", calls, KUndoManager::getInstance());
            changed.setProperty ("withoutUndo", calls, nullptr);
        }

        bool armed = false;
        int calls = 0;
    } listener;

    tree.addListener (&listener);

    beginUndoTransaction ("A");
    tree.setProperty (valueId, 1, &undo());
    beginUndoTransaction ("B");
    tree.setProperty (valueId, 2, &undo());

    listener.armed = true;
    undoLastTransaction();

    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (tree[valueId], juce::var (1));
    EXPECT_FALSE (tree.hasProperty ("throughUndo"));
    EXPECT_EQ (tree["withoutUndo"], juce::var (1));

    // Nothing was added to the history: one step left to undo, "B" still to redo.
    EXPECT_EQ (undo().getUndoDescriptions(), juce::StringArray ("A"));
    EXPECT_EQ (undo().getRedoDescriptions(), juce::StringArray ("B"));

    redoLastTransaction();
    EXPECT_EQ (tree[valueId], juce::var (2));
    EXPECT_FALSE (tree.hasProperty ("throughUndo"));

    tree.removeListener (&listener);
}

TEST_F (KUndoManagerTest, ConcurrentFirstUseCreatesOneManager)
{
    constexpr int numThreads = 8;
    std::atomic<bool> go{ false };
    std::vector<KUndoManager*> seen ((size_t) numThreads, nullptr);
    std::vector<std::thread> threads;

    for (int i = 0; i < numThreads; ++i)
    {
        threads.emplace_back (
            [&go, &seen, i]
            {
                while (! go.load())
                    std::this_thread::yield();

                seen[(size_t) i] = KUndoManager::getInstance();
            });
    }

    go = true;

    for (auto& t : threads)
        t.join();

    ASSERT_NE (seen[0], nullptr);

    for (auto* manager : seen)
        EXPECT_EQ (manager, seen[0]);

    EXPECT_EQ (KUndoManager::getInstance(), seen[0]);
}
