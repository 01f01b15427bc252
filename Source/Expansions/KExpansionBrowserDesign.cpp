#include "Expansions/KExpansionBrowserDesign.h"

// Stub: to be built.
KExpansionBrowserDesign::KExpansionBrowserDesign (const juce::ValueTree& browserNode)
    : DesignWrapper (browserNode, {})
{
}

KExpansionBrowserDesign::~KExpansionBrowserDesign() = default;

void KExpansionBrowserDesign::setInteractive (bool shouldBeInteractive) { interactive = shouldBeInteractive; }

void KExpansionBrowserDesign::paint (juce::Graphics&) {}

juce::PopupMenu KExpansionBrowserDesign::createContextMenu() { return {}; }

void KExpansionBrowserDesign::requestDuplicate() {}
