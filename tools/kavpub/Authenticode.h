// Windows signing of the programs the vendor hands out (the installers and
// the updater): Authenticode with SHA-256 through osslsigncode, with the
// vendor's certificate and key, and a timestamp when a timestamp server is
// given, so SmartScreen and Smart App Control know the publisher. An
// installer is signed after kavsfx built it: its appended archive lies inside
// the signed bytes, and the signature follows the padding kavsfx leaves.
#pragma once
#include <string>

namespace kavpub {

struct TCertificado {
    std::string certificado;  // PEM (the chain, the vendor's first)
    std::string clave;        // PEM private key
    std::string sello;        // timestamp server's URL; empty: none
    std::string nombre = "Contabilidad Kavo";
};

// Signs programa in place (written beside it and renamed: the program is
// either signed whole or as it was). Throws Exception with osslsigncode's
// complaint.
void FirmarAuthenticode(const std::string& programa, const TCertificado& c);

}  // namespace kavpub
