#include "PX_STD.h"
