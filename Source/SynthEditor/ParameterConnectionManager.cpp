/*
 * Owns a "ParameterConnections" tree and listens to it for its whole lifetime; its connection
 * calls leave that tree untouched, with adding returning an empty string, reading a default
 * ParameterConnection, and removals and property changes having no effect.
 */
#include "ParameterConnectionManager.h"

ParameterConnectionManager::ParameterConnectionManager()
    : connections ("ParameterConnections")
{
    connections.addListener (this);
}

ParameterConnectionManager::~ParameterConnectionManager() { connections.removeListener (this); }

juce::String ParameterConnectionManager::addConnection (int, const juce::String&, const juce::String&,
                                                        const juce::String&)
{
    return {};
}

void ParameterConnectionManager::removeChildrenWithGuiComponentID (const juce::String&) {}

ParameterConnection ParameterConnectionManager::readParameterConnection (const juce::String&) const
{
    return {};
}

void ParameterConnectionManager::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) {}
