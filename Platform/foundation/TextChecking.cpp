#include "TextChecking.h"

namespace platform {

struct RegularExpression::Impl {};

std::optional<RegularExpression> RegularExpression::make(std::string_view, unsigned) { return std::nullopt; }
RegularExpression::RegularExpression(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RegularExpression::~RegularExpression() = default;
RegularExpression::RegularExpression(RegularExpression&&) noexcept = default;
RegularExpression& RegularExpression::operator=(RegularExpression&&) noexcept = default;
std::vector<TextRange> RegularExpression::matchesInString(std::string_view, std::optional<TextRange>) const { return {}; }

std::vector<TextCheckingResult> DataDetector::matchesInString(std::string_view, TextRange) const { return {}; }

} // namespace platform
