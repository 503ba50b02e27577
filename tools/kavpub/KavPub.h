// kavpub: the vendor's release command, as a function of its arguments and
// output streams (the program's main and the tests call it).
//
//   kavpub publicar SECRETA CARPETA --version V [--desde V] [--fecha F]
//          [--clientes LISTA]     writes the customers' records (one code
//                                 a line in LISTA) into the server tree
//                                 CARPETA, signs every file with the
//                                 statement the updater asks for, and checks
//                                 the tree as "comprobar" does: exit 1, with
//                                 the refusals, when anything fails
//   kavpub comprobar PUBLICAS CARPETA [--version V]
//                                 what the updater would download from the
//                                 tree, per starting release, and whether
//                                 each file passes
//   kavpub activar STAGING CARPETA
//                                 moves what changed in a checked staging
//                                 tree live, in the order of Activacion.h
//   kavpub authenticode --certificado CERT --clave CLAVE [--sello URL] PROGRAMA...
//                                 signs Windows programs (Authenticode.h)
//   kavpub registro cliente FICHERO --cliente N --version V --fecha AAAA-MM-DD
//   kavpub registro instalador --cliente N --version V --fecha AAAA-MM-DD
//          [--motor psql12|btrieve12|btrieve6]   the 128 bytes in hex, as
//                                 kavmake's userdata= takes them
//   kavpub registro leer FICHERO  a customer's record, an installer or its
//                                 archive, in words
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace kavpub {

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kavpub
