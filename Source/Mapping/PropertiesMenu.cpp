#include "Mapping/PropertiesMenu.h"

PropertiesMenu::PropertiesMenu (InstrumentParameters& instrumentToUse)
    : instrument (instrumentToUse)
{
}

PropertiesMenu::~PropertiesMenu() = default;
