// Orientations of the standard views: the view-matrix constants of the program.
#pragma once

#include "model/constants.h"
