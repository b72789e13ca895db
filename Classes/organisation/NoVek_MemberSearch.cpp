#include "NoVek_MemberSearch.h"

#include "NoVek_OrganisationModels.h"

#include <cstdint>

namespace {

// The small letter of a capital, else the character itself.
char32_t memberSearchLower(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c >= 0x100 && c <= 0x137 && c != 0x130 && c != 0x131) return (c % 2 == 0) ? c + 1 : c;
    if (c >= 0x139 && c <= 0x148) return (c % 2 == 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return (c % 2 == 0) ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E) return (c % 2 == 1) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

void memberSearchAppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string NoVek_lowercased(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char>(memberSearchLower(lead));
            ++i;
            continue;
        }
        // Only the two-byte forms below U+0500 can change; longer sequences
        // and stray bytes are copied as they are.
        if (lead >= 0xC2 && lead <= 0xD3 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if ((next & 0xC0) == 0x80) {
                const char32_t c = (char32_t(lead & 0x1F) << 6) | (next & 0x3F);
                memberSearchAppendUtf8(out, memberSearchLower(c));
                i += 2;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

void NoVek_MemberSearch::reset(std::vector<Employee> employees) {
    employees_ = std::move(employees);
    folded_.clear();
    folded_.reserve(employees_.size());
    for (const auto& e : employees_) folded_.push_back(e && e->nickname ? NoVek_lowercased(*e->nickname) : std::string());
}

std::vector<NoVek_MemberSearch::Employee> NoVek_MemberSearch::matches(std::string_view text) const {
    std::vector<Employee> found;
    if (text.empty()) return found;
    const std::string needle = NoVek_lowercased(text);
    for (size_t i = 0; i < employees_.size(); ++i)
        if (employees_[i] && employees_[i]->nickname && folded_[i].find(needle) != std::string::npos)
            found.push_back(employees_[i]);
    return found;
}

std::vector<NoVek_MemberSearch::Employee> NoVek_MemberSearch::matchesFoldingEach(
    const std::vector<Employee>& employees, std::string_view text) {
    std::vector<Employee> found;
    if (text.empty()) return found;
    const std::string needle = NoVek_lowercased(text);
    for (const auto& e : employees)
        if (e && e->nickname && NoVek_lowercased(*e->nickname).find(needle) != std::string::npos) found.push_back(e);
    return found;
}
