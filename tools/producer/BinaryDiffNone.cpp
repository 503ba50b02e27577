// The Windows tree's producer: no suffix sorting, so no patches of this kind.
#include "BinaryDiff.h"

namespace kavmake {

std::optional<std::string> MakeBinaryPatch(std::string_view, std::string_view, diferencias::TTransformacion) {
    return std::nullopt;
}

}  // namespace kavmake
