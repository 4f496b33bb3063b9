// https with certificate authorities handed over in memory (how the phone trusts servers):
// a real TLS server on loopback with a certificate from a test authority; the checks stay on
// whatever is trusted. Also the bundle the phone app carries in its assets.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "engine/Http.h"

using namespace eng;

namespace {

// Applied both ways from now in makeCert: a certificate is valid from 86400 seconds ago to 86400
// seconds ahead.
constexpr long kValidSeconds = 24L * 3600;

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Parses `value` in OpenSSL's extension syntax and appends the result to `cert`. A failed ASSERT
// returns from this function only, so makeCert carries on while the test is marked failed.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    ASSERT_NE(ext, nullptr) << value;
    // X509_add_ext stores a copy, so `ext` is still ours to free; -1 appends it.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for `key`, signed by `issuerKey` (itself when `issuer` is null).
Cert makeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
              const char* subjectAltName) {
    Cert cert(X509_new());
    // Versions count from zero, so 2 means X.509 v3, the version that has extensions.
    X509_set_version(cert.get(), 2);
    // Kept across calls so that certificates of one run differ in serial number: the suite's three
    // get 1, 2 and 3.
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kValidSeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValidSeconds);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // The subject must be filled in before this, because a self-signed certificate copies its
    // issuer name from it.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert.get();
    // `subjectAltName` also picks the kind: with it a server certificate that may not sign others,
    // without it an authority that may sign certificates and revocation lists.
    if (subjectAltName) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_subject_alt_name, subjectAltName);
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // Signing comes last because the signature covers the fields and extensions set above; a later
    // change would invalidate it.
    X509_sign(cert.get(), issuerKey, EVP_sha256());
    return cert;
}

std::string pemOf(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    // `data` points into the BIO's own buffer and has no terminating null, so the text is copied
    // by length before the BIO is freed.
    const long n = BIO_get_mem_data(bio, &data);
    std::string out(data, std::size_t(n));
    BIO_free(bio);
    return out;
}

// Two authorities; the server's certificate is from the first and names 127.0.0.1 only.
class TrustedCertificates : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        caKey_.reset(EVP_EC_gen("P-256"));
        otherKey_.reset(EVP_EC_gen("P-256"));
        serverKey_.reset(EVP_EC_gen("P-256"));
        ca_ = makeCert(caKey_.get(), "blaze test authority", nullptr, caKey_.get(), nullptr);
        other_ = makeCert(otherKey_.get(), "another authority", nullptr, otherKey_.get(), nullptr);
        // An address is matched against the IP entries of the alternative names, hence the prefix;
        // a DNS entry with the same text would not do.
        serverCert_ = makeCert(serverKey_.get(), "127.0.0.1", ca_.get(), caKey_.get(), "IP:127.0.0.1");
        server_ = std::make_unique<httplib::SSLServer>(serverCert_.get(), serverKey_.get());
        server_->Get("/list", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("icons", "text/plain");
        });
        // Binding before the thread starts lets the system choose a free port and has port_ set
        // before a test builds a URL.
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::yield();
    }
    // stop() makes listen_after_bind return, which lets join() finish; only then may the server
    // go, since the thread runs inside it. A std::thread destroyed unjoined would end the program.
    static void TearDownTestSuite() {
        server_->stop();
        thread_.join();
        server_.reset();
    }
    // The client is one shared instance, so a trusted store left in its limits would carry over
    // into later tests.
    void TearDown() override {
        HttpClient::getInstance()->reset();
        HttpClient::getInstance()->setLimits(HttpLimits());
    }

    // One GET through the engine's client with `trusted` as its store (null: the default).
    static bool fetch(const std::string& url, std::shared_ptr<const std::string> trusted,
                               std::string& body, std::string& error) {
        HttpClient* client = HttpClient::getInstance();
        HttpLimits limits;
        limits.trustedCertificatesPem = std::move(trusted);
        client->setLimits(limits);
        auto* req = new HttpRequest();
        req->setUrl(url);
        bool ok = false;
        // The callback writes to this function's locals by reference, so waitAll below has to come
        // before the return.
        req->setResponseCallback(nullptr, [&](HttpClient*, HttpResponse* r) {
            ok = r->isSucceed();
            body.assign(r->getResponseData()->begin(), r->getResponseData()->end());
            error = r->getErrorBuffer();
        });
        client->send(req);
        req->release();
        client->waitAll();
        return ok;
    }

    static std::string url(const std::string& host) {
        return "https://" + host + ":" + std::to_string(port_) + "/list";
    }

    static Key caKey_, otherKey_, serverKey_;
    static Cert ca_, other_, serverCert_;
    static std::unique_ptr<httplib::SSLServer> server_;
    static std::thread thread_;
    static int port_;
};

Key TrustedCertificates::caKey_, TrustedCertificates::otherKey_, TrustedCertificates::serverKey_;
Cert TrustedCertificates::ca_, TrustedCertificates::other_, TrustedCertificates::serverCert_;
std::unique_ptr<httplib::SSLServer> TrustedCertificates::server_;
std::thread TrustedCertificates::thread_;
int TrustedCertificates::port_ = 0;

TEST_F(TrustedCertificates, OnlyTheGivenAuthoritiesAndTheRightNameAreAccepted) {
    // Without a bound port the cases that expect a failure would be met for the wrong reason.
    ASSERT_GT(port_, 0);
    enum class Trust { Ours, Other, OursAndOther, Default, Garbage };
    struct Case {
        const char* what;
        Trust trust;
        const char* host;
        bool succeeds;
    } cases[] = {
        {"the server's authority", Trust::Ours, "127.0.0.1", true},
        {"a bundle holding it among others", Trust::OursAndOther, "127.0.0.1", true},
        {"another authority only", Trust::Other, "127.0.0.1", false},
        {"the default store (does not know the test authority)", Trust::Default, "127.0.0.1", false},
        {"text that holds no certificate", Trust::Garbage, "127.0.0.1", false},
        {"the right authority but a name the certificate does not carry", Trust::Ours, "localhost", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<const std::string> trusted;
        switch (c.trust) {
            case Trust::Ours: trusted = std::make_shared<const std::string>(pemOf(ca_.get())); break;
            case Trust::Other: trusted = std::make_shared<const std::string>(pemOf(other_.get())); break;
            case Trust::OursAndOther:
                // The needed authority comes second, so a reader that stopped after the first
                // certificate would fail this case.
                trusted = std::make_shared<const std::string>(pemOf(other_.get()) + pemOf(ca_.get()));
                break;
            case Trust::Default: break;
            case Trust::Garbage: trusted = std::make_shared<const std::string>("not a certificate\n"); break;
        }
        std::string body, error;
        const bool ok = fetch(url(c.host), trusted, body, error);
        EXPECT_EQ(ok, c.succeeds) << error;
        if (c.succeeds) {
            EXPECT_EQ(body, "icons");
        } else {
            EXPECT_TRUE(body.empty());
            EXPECT_FALSE(error.empty());
        }
    }
}

// The bundle the phone app carries: every block in it is a certificate authority that OpenSSL
// reads, so a broken refresh is caught here and not on a phone.
TEST(PhoneCertificateBundle, EveryEntryIsAReadableAuthority) {
    std::ifstream in(BLAZE_SOURCE_DIR "/android/assets/cacert.pem", std::ios::binary);
    ASSERT_TRUE(in) << "android/assets/cacert.pem is missing (tools/cabundle.sh makes it)";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t blocks = 0;
    // Counts PEM markers of whatever type, apart from the parser, to have a number to hold its
    // result against. Searching from at + 1 keeps find from returning the same marker again.
    for (std::size_t at = text.find("-----BEGIN "); at != std::string::npos;
         at = text.find("-----BEGIN ", at + 1))
        ++blocks;
    ASSERT_GT(blocks, 0u);

    BIO* bio = BIO_new_mem_buf(text.data(), int(text.size()));
    std::size_t read = 0;
    // Null means the end or a block that cannot be parsed, and blocks of other types are skipped.
    // If the third of five is broken, `read` stays at 2 against 5 blocks and the last check fails.
    for (X509* cert; (cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) != nullptr;) {
        ++read;
        EXPECT_NE(X509_check_ca(cert), 0) << "entry " << read << " is not an authority";
        X509_free(cert);
    }
    BIO_free(bio);
    EXPECT_EQ(read, blocks) << "a block did not read as a certificate";
}

}  // namespace
