/*
 * Starts KavrnoApplication through JUCE's macro, which defines the platform's entry point.
 */
#include "App/KavrnoApplication.h"

START_JUCE_APPLICATION (KavrnoApplication)
