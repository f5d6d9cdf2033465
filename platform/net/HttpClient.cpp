/*
 * Sends one form POST per call through a libcurl that is loaded on first use. PostForm gets the
 * table of library functions, encodes the fields, sets up a fresh handle, runs the transfer and
 * then checks the status. While the transfer runs, libcurl hands each piece of the answer to
 * AppendBody. The loaded library and its table are shared between calls; the handle and header
 * list belong to one call and are freed on its exceptions too.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/NetError.h"
#include "platform/rtl/SharedLibrary.h"

#include <algorithm>
#include <curl/curl.h>
#include <memory>
#include <type_traits>

namespace net {

namespace {

void AppendEncoded(std::string& out, std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    // The bytes are taken as unsigned so that c >> 4 stays within 0 to 15 for bytes from 0x80 up:
    // the UTF-8 pair C3 A9 becomes "%C3%A9".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
}

// Answering less than was given ends the transfer as a failure.
size_t AppendBody(char* data, size_t size, size_t count, void* body) {
    auto& received = *static_cast<std::string*>(body);
    // The piece is compared with the room left, and std::min keeps that room from wrapping below
    // zero when the caller's string is already over the limit. With room for 10 bytes, a piece of
    // 10 is taken and one of 11 refused.
    if (size * count > MaxResponseBody - std::min(received.size(), MaxResponseBody)) return 0;
    received.append(data, size * count);
    return size * count;
}

// libcurl is loaded when the first form goes out, not with the program: it
// and the libraries it needs (TLS, LDAP, SSH, IDN...) would otherwise be
// mapped and relocated at every start, for a request made half a minute
// later at the earliest. The build names its file by full path.
struct TCurlApi {
    CURLcode (*globalInit)(long);
    CURL* (*easyInit)();
    void (*easyCleanup)(CURL*);
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyPerform)(CURL*);
    const char* (*easyStrerror)(CURLcode);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFreeAll)(curl_slist*);
};

// Null when the library or one of its functions is missing.
const TCurlApi* CurlApi() {
    // Set up once: a failed load is remembered as null and not tried again.
    static const TCurlApi* const api = []() -> const TCurlApi* {
        static const rtl::TSharedLibrary library(QV_LIBCURL_FILE);
        if (!library.Loaded()) return nullptr;
        static TCurlApi loaded;
        bool complete = true;
        const auto bind = [&](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.Symbol(name));
            complete = complete && function;
        };
        bind(loaded.globalInit, "curl_global_init");
        bind(loaded.easyInit, "curl_easy_init");
        bind(loaded.easyCleanup, "curl_easy_cleanup");
        bind(loaded.easySetopt, "curl_easy_setopt");
        bind(loaded.easyPerform, "curl_easy_perform");
        bind(loaded.easyStrerror, "curl_easy_strerror");
        bind(loaded.easyGetinfo, "curl_easy_getinfo");
        bind(loaded.slistAppend, "curl_slist_append");
        bind(loaded.slistFreeAll, "curl_slist_free_all");
        // The completeness test must come first, as globalInit may itself be null.
        if (!complete || loaded.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &loaded;
    }();
    return api;
}

} // namespace

std::string EncodeFormFields(const std::vector<std::string>& fields) {
    std::string out;
    for (const std::string& field : fields) {
        if (!out.empty()) out += '&';
        // Only the first "=" divides name from value, so "a=b=c" becomes "a=b%3Dc".
        size_t equals = field.find('=');
        AppendEncoded(out, std::string_view(field).substr(0, equals));
        if (equals != std::string::npos) {
            out += '=';
            AppendEncoded(out, std::string_view(field).substr(equals + 1));
        }
    }
    return out;
}

void PostForm(const std::string& url, const std::vector<std::string>& fields, int32_t timeoutMs,
              std::string& body) {
    const TCurlApi* api = CurlApi();
    if (!api) throw ENetError("HTTP client could not start.");
    const auto cleanup = [api](CURL* handle) { api->easyCleanup(handle); };
    std::unique_ptr<CURL, decltype(cleanup)> curl(api->easyInit(), cleanup);
    if (!curl) throw ENetError("HTTP client could not start.");
    const auto freeList = [api](curl_slist* list) { api->slistFreeAll(list); };
    std::unique_ptr<curl_slist, decltype(freeList)> headers(
        api->slistAppend(nullptr, "Accept: text/html, */*"), freeList);
    // libcurl keeps pointers to the form and the header list, not copies, so both must outlive
    // easyPerform.
    const std::string form = EncodeFormFields(fields);
    CURL* c = curl.get();
    api->easySetopt(c, CURLOPT_URL, url.c_str());
    api->easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time-outs, which would affect the whole process.
    api->easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    // Zero means no time limit to libcurl, so a zero or negative timeoutMs waits as long as it
    // takes.
    api->easySetopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs > 0 ? timeoutMs : 0));
    api->easySetopt(c, CURLOPT_HTTPHEADER, headers.get());
    api->easySetopt(c, CURLOPT_POSTFIELDS, form.c_str());
    api->easySetopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
    api->easySetopt(c, CURLOPT_WRITEFUNCTION, AppendBody);
    api->easySetopt(c, CURLOPT_WRITEDATA, &body);
    CURLcode result = api->easyPerform(c);
    if (result != CURLE_OK)
        throw ENetError(std::string("HTTP request failed: ") + api->easyStrerror(result));
    long status = 0;
    api->easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // By now the body of an error answer has already been appended. Redirects are not followed, so
    // a 302 passes here as a success.
    if (status >= 400) throw ENetError("HTTP error " + std::to_string(status) + ".");
}

} // namespace net
