#pragma once

#include <cstdint>
#include <string>

// What the name input screen reports: its form (`type`: 1 a new company,
// 2 a new department, 3 a department's new name, 4 a company search, 5 a
// company's new name, 6 an employee's position) and the text entered. The
// screens that open it implement it; the input holds its delegate weakly.
class AddDepartDelegate {
public:
    virtual ~AddDepartDelegate() = default;
    virtual void inputDelegateType(int32_t type, const std::string& text) = 0;
};
