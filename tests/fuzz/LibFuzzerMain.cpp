// libFuzzer's entry for one target, chosen when the fuzzer is built (KESTRAVA_FUZZ_TARGET, "inputScript").
// A fault the target reports stops the fuzzer like a crash, so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::Target* target = [] {
        engine::log::setEcho(false);
        const fuzz::Target* t = fuzz::findTarget(KESTRAVA_FUZZ_TARGET);
        if (!t) {
            std::fprintf(stderr, "no fuzz target named %s\n", KESTRAVA_FUZZ_TARGET);
            std::abort();
        }
        return t;
    }();
    std::string fault = target->run(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "fuzz target %s: %s\n", target->name, fault.c_str());
        std::abort();
    }
    return 0;
}
