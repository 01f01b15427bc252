#include "KUndoManager.h"

#include <atomic>

namespace
{
constexpr int maxUnitsToKeep = 30000;
constexpr int minTransactionsToKeep = 30;

// Constant-initialised, so they are valid before any static constructor runs.
std::atomic<KUndoManager*> instance{ nullptr };
bool underConstruction = false; // only touched under the lock

// Function-local, so a getInstance() from another unit's static initialiser
// still finds a constructed lock.
juce::CriticalSection& singletonLock()
{
    static juce::CriticalSection lock;
    return lock;
}
} // namespace

KUndoManager::KUndoManager()
    : juce::UndoManager (maxUnitsToKeep, minTransactionsToKeep)
{
}

KUndoManager::~KUndoManager()
{
    // However this manager is deleted, never leave the shared pointer dangling.
    auto* self = this;
    instance.compare_exchange_strong (self, nullptr);
}

KUndoManager* KUndoManager::getInstance()
{
    if (auto* existing = instance.load())
        return existing;

    const juce::ScopedLock sl (singletonLock());

    if (auto* existing = instance.load())
        return existing;

    if (underConstruction)
        return nullptr;

    underConstruction = true;
    auto* created = new KUndoManager();
    instance.exchange (created);
    underConstruction = false;
    return created;
}

void KUndoManager::deleteInstance()
{
    const juce::ScopedLock sl (singletonLock());
    delete instance.exchange (nullptr);
}

void beginUndoTransaction (const juce::String& transactionName)
{
    if (auto* um = KUndoManager::getInstance())
        um->beginNewTransaction (transactionName);
}

void undoLastTransaction()
{
    if (auto* um = KUndoManager::getInstance())
        um->undo();
}

void redoLastTransaction()
{
    if (auto* um = KUndoManager::getInstance())
        um->redo();
}
