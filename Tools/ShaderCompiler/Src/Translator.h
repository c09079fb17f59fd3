// SPIR-V (as glslang makes it from HLSL) to a shader model 5.0 DXBC container.
// Implemented: one vertex or fragment entry point with structured control flow (if/else, loops with
// break/continue, OpPhi), float/int/bool scalar and vector arithmetic, comparisons, selects, conversions,
// composites and shuffles, dot and matrix products, the common GLSL.std.450 functions, constant-buffer
// loads with constant and dynamic indices, Texture2D sampling, discard, and the signatures.
// Not implemented (reported as errors naming the opcode): function calls, indexable temporaries
// (dynamically indexed local arrays), images other than sampled textures, geometry/tessellation/compute.
#pragma once

#include "Dxbc.h"
#include "Spirv.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mzsc {

struct TranslateResult {
    bool pixelShader = false;
    std::vector<uint8_t> container;
    std::vector<SignatureElement> inputs;
    std::vector<SignatureElement> outputs;
    size_t instructionCount = 0;   // executable instructions, declarations excluded
    uint32_t tempCount = 0;
};

// Translates the module. On failure returns false and sets error to a message that names the
// offending opcode; sourceName is put in front of it. `declared`, when given, is the same program before
// optimisation: pixel inputs that only it still has are kept in the input signature (unread).
bool TranslateSpirv(const SpirvModule& module, const std::string& sourceName, TranslateResult& result,
                    std::string& error, const SpirvModule* declared = nullptr);

}  // namespace mzsc
