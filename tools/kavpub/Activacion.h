// Moving a checked staging tree live so that no office sees the new release
// half published. The updater reads a customer's record (and the beta and V2
// descriptions) first and asks for the archives they lead to, each
// signature before its file: so the files that are new (the differences,
// an archive no earlier release had) go first, then the files replaced,
// each file before its signature, and the records and descriptions that
// point at the release last. Nothing live is deleted: an office that read
// the old records a moment before still finds what they lead to, until a
// later publication's staging tree leaves it out and the vendor removes it.
// Each file is written under a temporary name beside its place and renamed,
// so a file is either whole or the old one.
#pragma once
#include <string>
#include <vector>

namespace kavpub {

// Copies every file of `staging` that `vivo` lacks or holds with other bytes
// into `vivo`, in the order above; returns the published paths copied, in
// order.
std::vector<std::string> Activar(const std::string& staging, const std::string& vivo);

}  // namespace kavpub
