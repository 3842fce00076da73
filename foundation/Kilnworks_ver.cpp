#include "Kilnworks_ver.h"
