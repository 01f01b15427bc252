#pragma once

#include "Mapping/MappingEditor.h"

/** What the page keeps to itself that tests and benchmarks read. */
class MappingEditorTestAccess
{
public:
    /** How many times the page has rebuilt its sample rows and key map. */
    static int sampleRefreshes (const MappingEditor& page) noexcept { return page.numSampleRefreshes; }
};
