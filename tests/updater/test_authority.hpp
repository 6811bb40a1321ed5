/*
 * Makes a two-level certificate chain with OpenSSL, so that a test can run a real TLS server on
 * the loopback address. The constructor does all the work in order: folder, authority key and
 * certificate, server key and certificate signed by the authority, then the authority's PEM file.
 * A server takes serverCert() and serverKey(), and a client is pointed at caFile(). A failing step
 * throws through require, so a constructed object is complete.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace velmora::updater::testing {

// Lets unique_ptr release the object through OpenSSL's own free function instead of delete. The
// three deleters below do the same for their types.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct ExtensionFree {
  void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Throws because gtest's fatal assertions cannot be used in constructors or in functions that
// return a value.
inline void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// A throw-away certificate authority and a server certificate for 127.0.0.1 signed by it. Only the
// authority's certificate is written down, in a private folder removed with the object.
class TestAuthority {
 public:
  TestAuthority() {
    std::string folder =
        (std::filesystem::path(::testing::TempDir()) / "authority-XXXXXX").string();
    // Replaces the X's in folder with the chosen name and creates the directory with access for
    // its owner alone.
    require(::mkdtemp(folder.data()) != nullptr, "no folder");
    folder_ = folder;
    caFile_ = folder_ / "ca.pem";

    caKey_ = newKey();
    caCert_ = newCert(*caKey_, "Velmora test authority", 1);
    // Issuer and subject are the same name, which makes this the self-signed root of the chain.
    X509_set_issuer_name(caCert_.get(), X509_get_subject_name(caCert_.get()));
    addExtension(*caCert_, *caCert_, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(*caCert_, *caCert_, NID_key_usage, "critical,keyCertSign,cRLSign");
    // X509_sign returns the signature's length, hence "> 0". It has to come after the names and
    // extensions, since it covers them and a later change would invalidate it.
    require(X509_sign(caCert_.get(), caKey_.get(), EVP_sha256()) > 0, "signing the authority");

    serverKey_ = newKey();
    serverCert_ = newCert(*serverKey_, "127.0.0.1", 2);
    // Must equal the authority's subject, or a client cannot link this certificate to the one in
    // caFile().
    X509_set_issuer_name(serverCert_.get(), X509_get_subject_name(caCert_.get()));
    addExtension(*serverCert_, *caCert_, NID_basic_constraints, "critical,CA:FALSE");
    // A client connecting to an IP address looks for it among the alternative names; the common
    // name does not count for that.
    addExtension(*serverCert_, *caCert_, NID_subject_alt_name, "IP:127.0.0.1");
    addExtension(*serverCert_, *caCert_, NID_ext_key_usage, "serverAuth");
    // Signed with the authority's key, not the server's own.
    require(X509_sign(serverCert_.get(), caKey_.get(), EVP_sha256()) > 0, "signing the server");

    // The file is closed when out goes out of scope at the end of the constructor, so its content
    // is complete before a caller can ask for caFile().
    const std::unique_ptr<BIO, BioFree> out(BIO_new_file(caFile_.c_str(), "w"));
    require(out && PEM_write_bio_X509(out.get(), caCert_.get()) == 1, "writing the authority");
  }
  TestAuthority(const TestAuthority&) = delete;
  TestAuthority& operator=(const TestAuthority&) = delete;
  ~TestAuthority() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  [[nodiscard]] const std::filesystem::path& caFile() const { return caFile_; }
  // This and serverKey() lend pointers that the object still owns: callers must not free them.
  [[nodiscard]] X509* serverCert() const { return serverCert_.get(); }
  [[nodiscard]] EVP_PKEY* serverKey() const { return serverKey_.get(); }

 private:
  static Key newKey() {
    Key key(EVP_EC_gen("P-256"));
    require(key != nullptr, "key generation");
    return key;
  }

  static Cert newCert(EVP_PKEY& key, const char* commonName, long serial) {
    Cert cert(X509_new());
    // Stops at the first call that fails, so a null cert is not touched. The certificate is valid
    // from one hour ago to 24 hours ahead, which leaves room for small clock differences. The -1
    // after commonName means a zero-terminated string.
    require(cert && X509_set_version(cert.get(), X509_VERSION_3) == 1 &&
                ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial) == 1 &&
                X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr &&
                X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600) != nullptr &&
                X509_set_pubkey(cert.get(), &key) == 1 &&
                X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                                           reinterpret_cast<const unsigned char*>(commonName), -1,
                                           -1, 0) == 1,
            "certificate fields");
    return cert;
  }

  // Adds one extension from OpenSSL's configuration syntax. For the self-signed authority, cert
  // and issuer are the same object.
  static void addExtension(X509& cert, X509& issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, &issuer, &cert, nullptr, nullptr, 0);
    const std::unique_ptr<X509_EXTENSION, ExtensionFree> extension(
        X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    // X509_add_ext stores a copy, so the unique_ptr still frees the original; -1 appends it after
    // the existing ones.
    require(extension && X509_add_ext(&cert, extension.get(), -1) == 1, "extension");
  }

  std::filesystem::path folder_;
  std::filesystem::path caFile_;
  Key caKey_;
  Cert caCert_;
  Key serverKey_;
  Cert serverCert_;
};

}  // namespace velmora::updater::testing
