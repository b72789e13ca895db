/*
 * Compares the parsed host of a link with the configured one, ignoring case; an unparsable link
 * gives false.
 */
#include "ZPWebAuthLink.h"

#include "BuildSettings.h"
#include "TextUtf8.h"
#include "Url.h"

bool ZPIsWebAuthLink(const std::string& link) {
    const std::string host = BuildSettings::shared().string("webAuthLinkHost");
    if (host.empty()) return false;
    const auto parsed = platform::Url::parse(link);
    return parsed && platform::equalIgnoringCase(parsed->host(), host);
}
