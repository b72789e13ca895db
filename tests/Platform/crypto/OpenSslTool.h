#pragma once

#include "TestPaths.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Runs the `openssl` command-line tool as an independent reference: the
// input goes to a file in a fresh temporary folder, the tool reads it on
// standard input and writes its result to another file there.
class OpenSslTool {
public:
    OpenSslTool();
    OpenSslTool(const OpenSslTool&) = delete;
    OpenSslTool& operator=(const OpenSslTool&) = delete;

    // Runs `openssl <arguments>` on `input`; std::nullopt if the tool exits
    // with an error (its message is kept in lastError()).
    std::optional<std::string> run(const std::string& arguments, std::string_view input);

    const std::string& lastError() const { return lastError_; }

private:
    zpchat::testing::ScratchFolder dir_;
    std::string lastError_;
};
