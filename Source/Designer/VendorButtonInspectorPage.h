#pragma once

#include "Common/PropertyRows/InspectorRows.h"

/** The inspector page of a VENDORBUTTON node: placement, the maker's name and address that its
    information window shows, its colours and the state it shows. */
InspectorSections createVendorButtonSections (juce::ValueTree vendorButton);
