#include "api/SharedTrustStore.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orchestrator {
namespace api {

namespace {

struct X509Free
{
    void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

struct X509StoreFree
{
    void operator()(X509_STORE* store) const noexcept { X509_STORE_free(store); }
};

struct X509StackFree
{
    void operator()(STACK_OF(X509) * certificates) const noexcept { sk_X509_pop_free(certificates, X509_free); }
};

// Which trust file OpenSSL would read now, and which version of it: a file rewritten in place
// has another size or time, a file replaced by a rename another inode.
struct TrustFileVersion
{
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified = {};

    bool operator==(const TrustFileVersion& other) const
    {
        return path == other.path && device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

TrustFileVersion currentTrustFile()
{
    TrustFileVersion version;
    // As OpenSSL reads it: the variable counts only outside set-user-id programs.
    const char* configured = ::secure_getenv(X509_get_default_cert_file_env());
    version.path = configured != nullptr ? configured : X509_get_default_cert_file();
    struct stat status = {};
    if (::stat(version.path.c_str(), &status) == 0)
    {
        version.device = status.st_dev;
        version.inode = status.st_ino;
        version.size = status.st_size;
        version.modified = status.st_mtim;
    }
    return version;
}

// The certificates of one trust file by subject, parsed by OpenSSL's own file loader, so
// that they are exactly those its default would have trusted. Never changed once made. A
// file's revocation lists are not kept: no connection of the client checks revocation.
class TrustFileCertificates
{
public:
    explicit TrustFileCertificates(const std::string& path)
    {
        const std::unique_ptr<X509_STORE, X509StoreFree> store(X509_STORE_new());
        // A missing or unreadable file adds nothing, as with OpenSSL's default.
        if (!store || X509_STORE_load_file(store.get(), path.c_str()) != 1)
        {
            ERR_clear_error();
            return;
        }
        const std::unique_ptr<STACK_OF(X509), X509StackFree> all(X509_STORE_get1_all_certs(store.get()));
        while (all && sk_X509_num(all.get()) > 0)
        {
            X509Ptr certificate(sk_X509_shift(all.get()));
            const unsigned long hash = subjectHash(X509_get_subject_name(certificate.get()));
            m_bySubjectHash.emplace(hash, std::move(certificate));
        }
    }

    // Borrowed: they live as long as this object.
    std::vector<X509*> withSubject(const X509_NAME* subject) const
    {
        std::vector<X509*> found;
        const auto range = m_bySubjectHash.equal_range(subjectHash(subject));
        for (auto entry = range.first; entry != range.second; ++entry)
        {
            if (X509_NAME_cmp(X509_get_subject_name(entry->second.get()), subject) == 0)
            {
                found.push_back(entry->second.get());
            }
        }
        return found;
    }

private:
    static unsigned long subjectHash(const X509_NAME* subject)
    {
        int ok = 0;
        const unsigned long hash = X509_NAME_hash_ex(subject, nullptr, nullptr, &ok);
        return ok == 1 ? hash : 0;
    }

    std::multimap<unsigned long, X509Ptr> m_bySubjectHash;
};

using SharedCertificates = std::shared_ptr<const TrustFileCertificates>;

// What a context's lookup holds: its own reference to the shared certificates.
SharedCertificates& lookupCertificates(X509_LOOKUP* lookup)
{
    return *static_cast<SharedCertificates*>(X509_LOOKUP_get_method_data(lookup));
}

// Called by a verification that needs the certificates with this subject. As OpenSSL's
// directory lookup does, it adds them to the context's own store, where the verification
// finds all of them, and hands one back.
int getBySubject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* subject, X509_OBJECT* found)
{
    if (type != X509_LU_X509 || X509_LOOKUP_get_method_data(lookup) == nullptr)
    {
        return 0;
    }
    X509_STORE* store = X509_LOOKUP_get_store(lookup);
    const std::vector<X509*> certificates = lookupCertificates(lookup)->withSubject(subject);
    for (X509* certificate : certificates)
    {
        if (X509_STORE_add_cert(store, certificate) != 1)
        {
            return 0;
        }
    }
    if (certificates.empty() || X509_OBJECT_set1_X509(found, certificates.front()) != 1)
    {
        return 0;
    }
    // The caller takes a reference of its own and never releases this one (see
    // X509_LOOKUP_meth_new(3)); the store and the shared copy keep the certificate alive.
    X509_free(certificates.front());
    return 1;
}

void freeLookupData(X509_LOOKUP* lookup)
{
    std::unique_ptr<SharedCertificates> release(static_cast<SharedCertificates*>(X509_LOOKUP_get_method_data(lookup)));
    X509_LOOKUP_set_method_data(lookup, nullptr);
}

// The parsed trust files of this process and the lookup method that hands them out. A file
// that one thread is parsing is waited for by the others. Users hold a reference while they
// work: a thread of the HTTP library may still be parsing while the program exits.
class Registry
{
public:
    static std::shared_ptr<Registry> instance()
    {
        static const auto registry = std::make_shared<Registry>();
        return registry;
    }

    Registry()
    {
        // OpenSSL registers its clean-up at exit now, ahead of this object's destructor, so the
        // certificates are freed while OpenSSL is still there.
        OPENSSL_init_ssl(0, nullptr);
    }

    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    SharedCertificates certificates(const TrustFileVersion& version)
    {
        std::promise<SharedCertificates> parsing;
        std::shared_future<SharedCertificates> parsed;
        bool parseHere = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto known = std::find_if(m_files.begin(), m_files.end(),
                                            [&version](const File& file) { return file.version == version; });
            if (known != m_files.end())
            {
                parsed = known->certificates;
            }
            else
            {
                // A program switches trust files now and then (its tests do): the last few stay.
                if (m_files.size() == FILES_KEPT)
                {
                    m_files.erase(m_files.begin());
                }
                parsed = parsing.get_future().share();
                m_files.push_back(File{version, parsed});
                parseHere = true;
            }
        }
        if (parseHere)
        {
            try
            {
                parsing.set_value(std::make_shared<const TrustFileCertificates>(version.path));
            }
            catch (...)
            {
                parsing.set_exception(std::current_exception());
            }
        }
        return parsed.get();
    }

    // Made once and kept, reachable, to the very end of the process: contexts that threads of
    // the HTTP library free while the process exits still call on it.
    static X509_LOOKUP_METHOD* method()
    {
        static X509_LOOKUP_METHOD* const lookup = [] {
            X509_LOOKUP_METHOD* made = X509_LOOKUP_meth_new("certificates of the shared trust file");
            if (made != nullptr)
            {
                X509_LOOKUP_meth_set_get_by_subject(made, getBySubject);
                X509_LOOKUP_meth_set_free(made, freeLookupData);
            }
            return made;
        }();
        return lookup;
    }

private:
    static constexpr size_t FILES_KEPT = 4;

    struct File
    {
        TrustFileVersion version;
        std::shared_future<SharedCertificates> certificates;
    };

    std::mutex m_mutex;
    std::vector<File> m_files;
};

} // namespace

void SharedTrustStore::preload()
{
    Registry::instance()->certificates(currentTrustFile());
}

bool SharedTrustStore::addDefaultTrust(ssl_ctx_st* context)
{
    const std::shared_ptr<Registry> registry = Registry::instance();
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    X509_LOOKUP_METHOD* method = Registry::method();
    X509_LOOKUP* file = store != nullptr && method != nullptr ? X509_STORE_add_lookup(store, method) : nullptr;
    if (file == nullptr)
    {
        return false;
    }
    auto certificates = std::make_unique<SharedCertificates>(registry->certificates(currentTrustFile()));
    // Asked twice, the context keeps the newer file.
    freeLookupData(file);
    X509_LOOKUP_set_method_data(file, certificates.release());

    // The directory and the store URI are looked up only when needed: nothing to share.
    X509_LOOKUP* directory = X509_STORE_add_lookup(store, X509_LOOKUP_hash_dir());
    X509_LOOKUP* uri = X509_STORE_add_lookup(store, X509_LOOKUP_store());
    if (directory == nullptr || uri == nullptr)
    {
        return false;
    }
    X509_LOOKUP_add_dir(directory, nullptr, X509_FILETYPE_DEFAULT);
    X509_LOOKUP_add_store(uri, nullptr);
    // As OpenSSL's own default: a directory or URI that is not there is no failure.
    ERR_clear_error();
    return true;
}

} // namespace api
} // namespace orchestrator
