// The start-up log.
#include "gamelog.h"

FILE *f_log = nullptr; // "log.txt", from the first step of start-up to shutdown
