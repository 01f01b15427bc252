#include "App/TutorialMode.h"

TutorialModeManager& TutorialModeManager::getInstance()
{
    static TutorialModeManager instance;
    return instance;
}

void TutorialModeManager::setEnabled (bool on) { enabled = on; }
void TutorialModeManager::attach (juce::Component* component) { attached = component; }
void TutorialModeManager::detach()
{
    setEnabled (false);
    attached = nullptr;
}
