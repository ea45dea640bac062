#include "apps/web-service/tls_cert.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace websvc {

namespace {

struct FileCloser {
  void operator()(FILE* f) const { if (f) std::fclose(f); }
};

bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is both issuer and subject. The "hash" key identifier is computed from the
  // subject's public key, so X509_set_pubkey must have run before.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  // X509_add_ext stores a copy, so this one is still ours to free.
  X509_EXTENSION_free(ext);
  return ok;
}

}  // namespace

bool MakeSelfSignedCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile, int days,
                               std::string* why) {
  auto fail = [why](const char* text) {
    if (why) *why = text;
    return false;
  };
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  if (!key) return fail("cannot make a key");
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  if (!cert) return fail("cannot make a certificate");
  // X.509 versions are numbered from zero: 2 means v3, which extensions require.
  X509_set_version(cert.get(), 2);
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) return fail("no random bytes for the serial number");
  // With the top bit clear the serial encodes as a positive number without an extra zero byte:
  // 0xC3 becomes 0x43.
  serial[0] &= 0x7f;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  // Starting a minute in the past tolerates a client clock that runs slightly behind.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(days) * 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("web-service local"), -1,
                             -1, 0);
  X509_set_issuer_name(cert.get(), name);
  if (!AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
      !AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      !AddExtension(cert.get(), NID_subject_key_identifier, "hash")) {
    return fail("cannot add the certificate's extensions");
  }
  // Signing comes last because the signature covers all fields set above.
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return fail("cannot sign the certificate");

  std::error_code ec;
  if (certFile.has_parent_path()) std::filesystem::create_directories(certFile.parent_path(), ec);
  if (keyFile.has_parent_path()) std::filesystem::create_directories(keyFile.parent_path(), ec);
  // A newly created key file gets mode 0600 (0666 without 077). The mask belongs to the whole
  // process, so it is put back right after the open, before the certificate file is created.
  mode_t old = ::umask(077);
  std::unique_ptr<FILE, FileCloser> kf(std::fopen(keyFile.c_str(), "wb"));
  ::umask(old);
  if (!kf || PEM_write_PrivateKey(kf.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    return fail("cannot write the key file");
  }
  std::unique_ptr<FILE, FileCloser> cf(std::fopen(certFile.c_str(), "wb"));
  if (!cf || PEM_write_X509(cf.get(), cert.get()) != 1) return fail("cannot write the certificate file");
  return true;
}

}  // namespace websvc
