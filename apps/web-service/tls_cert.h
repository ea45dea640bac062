#pragma once
// A self-signed certificate for local runs and tests: an EC P-256 key and an X.509 certificate
// for 127.0.0.1 (subjectAltName IP:127.0.0.1, and DNS:localhost), valid for `days` days, written
// as PEM files. The service makes one at start when none is configured; tests make their own to
// trust (the client's CA-file setting) or not.
#include <filesystem>
#include <string>

namespace websvc {

// Returns false and sets *why when a step fails. The key file is written readable by the owner only.
bool MakeSelfSignedCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile,
                               int days = 30, std::string* why = nullptr);

}  // namespace websvc
