/*
 * Hands the input to openssl through files and a shell, then returns its output bytes, or nothing
 * with the error text kept.
 */
#include "OpenSslTool.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

OpenSslTool::OpenSslTool() : dir_("crypto-test") {}

std::optional<std::string> OpenSslTool::run(const std::string& arguments, std::string_view input) {
    const std::string in = dir_.write("input.bin", input);
    const std::string out = dir_.pathOf("output.bin");
    const std::string err = dir_.pathOf("error.txt");
    // Without this, output from an earlier run could remain if the new command never opens the
    // file.
    std::filesystem::remove(out);
    const std::string command = "openssl " + arguments + " < '" + in + "' > '" + out + "' 2> '" + err + "'";
    const int status = std::system(command.c_str());
    // -1 means no shell was started; a command ended by a signal has no exit code to read.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        lastError_ = command + ": " + readFile(err);
        return std::nullopt;
    }
    lastError_.clear();
    return readFile(out);
}
