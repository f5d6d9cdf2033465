// An HTML form POST over HTTP on libcurl: the form's fields are "name=value"
// lines, sent percent-encoded as application/x-www-form-urlencoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// The fields joined with "&", each name and value percent-encoded (space as
// "+"); a line without "=" is a name alone.
std::string EncodeFormFields(const std::vector<std::string>& fields);

// Posts the fields to url (http or https only) with "Accept: text/html, */*"
// and appends the response body to body as it arrives, so a failure leaves
// what came before it. Raises ENetError when the request fails, the answer
// has a status of 400 or more, or the whole exchange takes longer than
// timeoutMs.
void PostForm(const std::string& url, const std::vector<std::string>& fields, int32_t timeoutMs,
              std::string& body);

} // namespace net
