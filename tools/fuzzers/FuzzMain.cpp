// The libFuzzer entry of one target, named when it is built.
#include "FuzzTargets.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTarget target = [] {
        for (const FuzzTargetEntry& entry : kFuzzTargets) {
            if (std::strcmp(entry.name, TVQ_FUZZ_TARGET) == 0)
                return entry.function;
        }
        return FuzzTarget(nullptr);
    }();
    return target(data, size);
}
