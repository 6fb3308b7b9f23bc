#include "imaging/image.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>
