#pragma once

// The effects processor is the module's, compiled in the module library.
#include "Engine/EffectsProcessor.h"
