/*
 * Counts the living scopes in one plain integer, so nested scopes keep the state active until the
 * last one ends.
 */
#include "Common/Services/QuietProjectWrites.h"

namespace
{
int quietProjectWritesDepth = 0;
} // namespace

QuietProjectWrites::QuietProjectWrites() noexcept { ++quietProjectWritesDepth; }

QuietProjectWrites::~QuietProjectWrites()
{
    jassert (quietProjectWritesDepth > 0);
    --quietProjectWritesDepth;
}

bool QuietProjectWrites::isActive() noexcept { return quietProjectWritesDepth > 0; }
