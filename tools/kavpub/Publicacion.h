// A release's server tree signed and checked by the rules the updater
// checks with: the product's policy (firma::TPolitica, named as the updater
// names it) says what each published path must be, so no statement's field
// is an option a person must get right per file.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "PoliticaFirmas.h"

namespace kavpub {

// The product's policy as its updater fills it, before any release is known.
firma::TPolitica PoliticaProducto();

// What a publication binds every file to beyond the policy.
struct TLanzamiento {
    uint32_t version = 0;                     // the release published
    std::optional<uint32_t> desdeIncremental;  // the release the incremental archive starts from
    int64_t fecha = 0;                        // the signing moment
};

// Signs every file of the server tree at raiz (the web root) with the
// statement the updater will ask for it; returns the published paths signed.
// A file the rules cannot bind throws Exception naming it: differences
// towards another release, an incremental archive without the release it
// starts from, a secret key.
// progreso hears the files' bytes read so far and in all.
std::vector<std::string> FirmarArbol(const std::string& raiz, const std::string& secreta, const TLanzamiento& l,
                                     const std::function<void(uint64_t, uint64_t)>& progreso = {});

// Walks the tree at raiz as the updater does: a first installation and an
// update from every earlier release the tree names (its differences, its
// incremental archive), each file the updater would download checked against
// its signature under the keys and the policy. Prints, per starting release,
// each file and whether it passes; returns the refusals ("path: reason"),
// none when every file passes. The release is the one the customers'
// records name, else the full archive's statement, unless given.
std::vector<std::string> ComprobarArbol(const std::string& raiz, const std::vector<std::string>& publicas,
                                        std::optional<uint32_t> version, std::ostream& out);

}  // namespace kavpub
