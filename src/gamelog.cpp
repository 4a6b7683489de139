// The start-up log.
#include "gamelog.h"

FILE *f_log = nullptr; // gamelog_path(), from the first step of start-up to shutdown

static std::string log_folder; // the log's folder; empty for the current one

std::string gamelog_path(void)
{
    return log_folder.empty() ? "log.txt" : log_folder + "/log.txt";
}

void gamelog_set_folder(const std::string &folder)
{
    log_folder = folder;
}
