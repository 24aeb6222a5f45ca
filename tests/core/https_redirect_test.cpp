// A request made over https must not be led back to http by a redirect: the
// rate publishers' answers would then travel in the clear and could be
// altered on the way. Checked against a real TLS server on loopback.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "core/local_http_server.h"
#include "core/net/http_client.h"

namespace pos::test {
namespace {

// A self-signed certificate for 127.0.0.1, made in memory for the test.
struct LoopbackCertificate {
    LoopbackCertificate() {
        key.reset(EVP_RSA_gen(2048));
        cert.reset(X509_new());
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
        X509_set_pubkey(cert.get(), key.get());
        X509_NAME* name = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert.get(), name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
        add_extension(ctx, NID_subject_alt_name, "IP:127.0.0.1");
        add_extension(ctx, NID_basic_constraints, "CA:TRUE");
        X509_sign(cert.get(), key.get(), EVP_sha256());

        pem = std::filesystem::temp_directory_path() /
              ("velmora-loopback-" + std::to_string(::getpid()) + ".pem");
        std::FILE* out = std::fopen(pem.c_str(), "w");
        PEM_write_X509(out, cert.get());
        std::fclose(out);
    }
    ~LoopbackCertificate() { std::filesystem::remove(pem); }

    void add_extension(X509V3_CTX& ctx, int nid, const char* value) {
        X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        X509_add_ext(cert.get(), e, -1);
        X509_EXTENSION_free(e);
    }

    struct KeyFree {
        void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    };
    struct CertFree {
        void operator()(X509* c) const { X509_free(c); }
    };
    std::unique_ptr<EVP_PKEY, KeyFree> key;
    std::unique_ptr<X509, CertFree> cert;
    std::filesystem::path pem;
};

// Answers /start with a redirect to `location` and /final with a body.
class RedirectingTlsServer {
  public:
    RedirectingTlsServer(const LoopbackCertificate& id, std::string location)
        : server_(id.cert.get(), id.key.get()) {
        server_.Get("/start", [location](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(location);
        });
        server_.Get("/final", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("seguro", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RedirectingTlsServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
};

TEST(HttpsRedirect, IsFollowedOnlyToHttps) {
    const LoopbackCertificate id;
    LocalHttpServer plain;
    plain.always(Reply{200, "en claro"});

    // First to a secure page on the same server: the trust set-up works, so
    // a refusal below is the redirect's, not the certificate's.
    RedirectingTlsServer to_secure(id, "/final");
    const HttpResponse secure = http_get(to_secure.url("/start"), 5000, id.pem);
    ASSERT_TRUE(secure.answered()) << secure.error;
    EXPECT_EQ(secure.status, 200);
    EXPECT_EQ(secure.body, "seguro");

    RedirectingTlsServer to_plain(id, plain.base_url() + "/tasa");
    const HttpResponse downgraded = http_get(to_plain.url("/start"), 5000, id.pem);
    EXPECT_FALSE(downgraded.answered());
    EXPECT_EQ(downgraded.status, 0);
    EXPECT_TRUE(downgraded.body.empty());
    EXPECT_TRUE(plain.seen().empty()) << "the request went on in the clear";
}

}  // namespace
}  // namespace pos::test
