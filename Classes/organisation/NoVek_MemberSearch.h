#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NoVek_EmployeeModel;

// The member list's on-device search: a plain substring test after
// lower-casing both sides (Unicode's lower case, language-neutral; Chinese
// stands as it is; bytes that are no UTF-8 become U+FFFD).
std::string NoVek_lowercased(std::string_view text);

// The employees of one reply with their nicknames lower-cased once, so a
// keystroke folds only the search text.
class NoVek_MemberSearch {
public:
    using Employee = std::shared_ptr<NoVek_EmployeeModel>;

    // Replaces the employees (and their folded nicknames).
    void reset(std::vector<Employee> employees);
    const std::vector<Employee>& employees() const { return employees_; }

    // The employees, in their order, whose nickname contains the text
    // (both lower-cased); none for an empty text.
    std::vector<Employee> matches(std::string_view text) const;

    // The same, folding every nickname again (what the cache saves).
    static std::vector<Employee> matchesFoldingEach(const std::vector<Employee>& employees, std::string_view text);

private:
    std::vector<Employee> employees_;
    std::vector<std::string> folded_;
};
