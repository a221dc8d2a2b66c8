#include "cstMain.h"
