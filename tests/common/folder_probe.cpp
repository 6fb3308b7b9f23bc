#include "common/paths.h"

#include <string>

extern "C" __attribute__((visibility("default"))) const char* ProbeExecutableFolder()
{
    static std::string folder;
    folder = common::ExecutableFolder().toStdString();
    return folder.c_str();
}
