/*
 * Finds employees by nickname. reset() folds the nicknames once into a second vector, and
 * matches() folds the search text the same way and looks for it there, relying on both vectors
 * sharing their indexes.
 */
#include "NoVek_MemberSearch.h"

#include "NoVek_OrganisationModels.h"

#include <unicode/unistr.h>

std::string NoVek_lowercased(std::string_view text) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower()
        .toUTF8String(out);
    // toUTF8String() appends to its target, so the result is right only because out starts empty.
    return out;
}

void NoVek_MemberSearch::reset(std::vector<Employee> employees) {
    employees_ = std::move(employees);
    folded_.clear();
    folded_.reserve(employees_.size());
    // A null employee or one without a nickname still gets an empty entry; skipping it would shift
    // folded_[i] away from employees_[i].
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
