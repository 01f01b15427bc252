/*
 * Fixes the label and tooltip a vendor button starts with.
 */
#include "KVendorButton.h"

KVendorButton::KVendorButton()
    : juce::TextButton ("Info", "Display Vendor Info")
{
}

KVendorButton::~KVendorButton() = default;
