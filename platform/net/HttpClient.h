// An HTML form POST over HTTP on libcurl: the form's fields are "name=value"
// lines, sent percent-encoded as application/x-www-form-urlencoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

// The fields joined with "&", each name and value percent-encoded (space as
// "+"); a line without "=" is a name alone.
std::string EncodeFormFields(const std::vector<std::string>& fields);

// The longest response body PostForm takes, so that a server cannot make
// the program hold more than any answer it asks for.
constexpr size_t MaxResponseBody = 16 * 1024 * 1024;

// Posts the fields to url (http or https only) with "Accept: text/html, */*"
// and appends the response body to body as it arrives, so a failure leaves
// what came before it. Raises ENetError when the request fails, the answer
// has a status of 400 or more, its body grows past MaxResponseBody, or the
// whole exchange takes longer than timeoutMs.
void PostForm(const std::string& url, const std::vector<std::string>& fields, int32_t timeoutMs,
              std::string& body);

} // namespace net
