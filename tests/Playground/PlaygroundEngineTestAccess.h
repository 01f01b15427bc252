#pragma once

#include "Playground/PlaygroundEngine.h"

/** What a test holds of the engine that its users never do. */
class PlaygroundEngineTestAccess
{
public:
    /** The lock that every change of the hosted instance and a render hold. */
    static juce::CriticalSection& pluginLock (PlaygroundEngine& engine) { return engine.pluginLock; }

    /** The lock that a swap or a release of the test sample holds. */
    static juce::CriticalSection& sampleLock (PlaygroundEngine& engine) { return engine.sampleLock; }

    /** How many instances the engine has let go of and not yet deleted. */
    static int numRetiring (PlaygroundEngine& engine) { return engine.retirer.getNumWaiting(); }
};
