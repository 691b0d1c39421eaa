// libFuzzer target: see entries.h.
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sb::fuzz::LoadTemplate(data, size);
    return 0;
}
