#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if JUCE_MODULE_AVAILABLE_juce_gui_basics
#include <juce_gui_basics/juce_gui_basics.h>
#endif

#include <csignal>

int main (int argc, char** argv)
{
    // A write to a socket whose other end has closed (a hosted plug-in's wake-up socket while
    // it unloads) must fail as an error, not end the test process without a report.
    std::signal (SIGPIPE, SIG_IGN);
    TestSupport::makeFreshHome();
    testing::InitGoogleTest (&argc, argv);
    TestSupport::startOwnDisplayIfNeeded (GTEST_FLAG_GET (filter));

    int result = 0;
    {
#if JUCE_MODULE_AVAILABLE_juce_gui_basics
        juce::ScopedJuceInitialiser_GUI juce;
#else
        juce::MessageManager::getInstance();
#endif
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        result = RUN_ALL_TESTS();
#if ! JUCE_MODULE_AVAILABLE_juce_gui_basics
        // What the GUI initialiser does on shutdown: the timer thread stops first.
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
#endif
    }

    TestSupport::stopOwnDisplay();
    TestSupport::removeFreshHome();
    return result;
}
