#pragma once

#include <string>

// The Alipay payment step of the top-up screens. No Alipay component is
// part of this build, so an order string handed here is only logged (its
// length, not its text, which carries the server's signature) and nothing
// is paid; nothing posts the Alipay result notification either.
namespace zpalipay {

void tuningAlipayWithOrder(const std::string& orderInfo);

} // namespace zpalipay
