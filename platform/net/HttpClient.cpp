#include "platform/net/HttpClient.h"

#include "platform/net/NetError.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace net {

namespace {

void AppendEncoded(std::string& out, std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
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

size_t AppendBody(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TCurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct TSlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

std::string EncodeFormFields(const std::vector<std::string>& fields) {
    std::string out;
    for (const std::string& field : fields) {
        if (!out.empty()) out += '&';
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
    InitCurlOnce();
    std::unique_ptr<CURL, TCurlCleanup> curl(curl_easy_init());
    if (!curl) throw ENetError("HTTP client could not start.");
    std::unique_ptr<curl_slist, TSlistCleanup> headers(
        curl_slist_append(nullptr, "Accept: text/html, */*"));
    const std::string form = EncodeFormFields(fields);
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs > 0 ? timeoutMs : 0));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK)
        throw ENetError(std::string("HTTP request failed: ") + curl_easy_strerror(result));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) throw ENetError("HTTP error " + std::to_string(status) + ".");
}

} // namespace net
