#pragma once

// Every pixel operation of the image core, for callers that use several.
#include "imaging/operations/area.h"
#include "imaging/operations/borders.h"
#include "imaging/operations/brightness_contrast.h"
#include "imaging/operations/colour_effects.h"
#include "imaging/operations/convolution.h"
#include "imaging/operations/crop.h"
#include "imaging/operations/geometry.h"
