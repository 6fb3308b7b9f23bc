// The html plug-in's export. One call is one editing run of the "Palisade 2 Text Editor" window.

#include "include/editor_interface.h"

#include <cstdint>

extern "C" __attribute__((visibility("default"))) bool EditorInterface(std::uintptr_t, const char*, const char*)
{
    return true;
}
