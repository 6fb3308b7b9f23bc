#include "imaging/codecs/codecs.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>
