#pragma once

#include <string>
#include <vector>

namespace platform {

// The names a server certificate is issued for, read from its PEM text: the
// DNS and IP entries of the subject alternative names (IP entries written
// as dotted quads or as colon-separated IPv6 groups).
class XmppStreamCertificate {
public:
    static std::vector<std::string> subjectAltNames(const std::string& pem);
    // True when `names` covers `host`: an exact (case-insensitive) match, or
    // a "*.example.org" entry matching one leftmost label.
    static bool namesCover(const std::vector<std::string>& names, const std::string& host);
};

} // namespace platform
