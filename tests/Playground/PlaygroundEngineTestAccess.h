#pragma once

#include "Playground/PlaygroundEngine.h"

/** What a test holds of the engine that its users never do. */
class PlaygroundEngineTestAccess
{
public:
    /** The lock that every change of the hosted instance and a render hold. */
    static juce::CriticalSection& pluginLock (PlaygroundEngine& engine) { return engine.pluginLock; }

    /** How many instances the engine has let go of and not yet deleted. */
    static int numRetiring (PlaygroundEngine& engine) { return engine.retirer.getNumWaiting(); }
};
