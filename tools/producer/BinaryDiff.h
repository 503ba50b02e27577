// The producer's side of the patch kind for executables (its form is
// documented in services/ParcheBinario.h).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "ParcheBinario.h"

namespace kavmake {

// A patch that rebuilds `nuevo` from `anterior`: the runs are the longest
// matches a suffix array of the reference finds, extended while the bytes
// mostly agree (so code whose addresses moved matches with a few bytes of
// difference), with both files first taken through `transformacion`. None
// where the build has no suffix sorting (the Windows tree: its producer
// makes zstd patches only).
std::optional<std::string> MakeBinaryPatch(std::string_view anterior, std::string_view nuevo,
                            diferencias::TTransformacion transformacion);

}  // namespace kavmake
