#include <juce_events/juce_events.h>

// The program runs as a standalone application, for which JUCE installs its X error handlers
// (a display without a window manager lacks atoms a window asks for). The program's tests run
// the same way; no application object is created by this.
static const bool runsAsApplication = []
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    return true;
}();
