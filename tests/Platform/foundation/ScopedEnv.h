/*
 * Runs a scope under chosen environment variables: the constructor records each old value before
 * changing it, and the destructor replays the records through the same apply(). The environment
 * belongs to the whole process, so overlapping objects have to end in the reverse order of their
 * making.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Sets (or, with nullopt, unsets) environment variables for one scope and
// puts the previous values back afterwards.
class ScopedEnv {
public:
    ScopedEnv(std::initializer_list<std::pair<const char*, std::optional<std::string>>> vars) {
        for (const auto& [name, value] : vars) {
            const char* old = std::getenv(name);
            // Copied into a string, because the pointer from getenv may not outlast the setenv
            // that follows. nullopt records a variable that was unset, as distinct from an empty
            // one.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            apply(name, value);
        }
    }
    ~ScopedEnv() {
        // Goes backwards so that a name listed twice ends at its first record. With A=1 and a list
        // of 2 and 3, the records are 1 and 2, and A ends as 1.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
    }
    // A copy would put the same old values back a second time, at some later moment.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
