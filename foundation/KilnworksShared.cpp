#include "KilnworksShared.h"
