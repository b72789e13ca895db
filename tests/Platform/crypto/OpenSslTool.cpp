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

OpenSslTool::OpenSslTool() {
    std::string pattern = (std::filesystem::temp_directory_path() / "crypto-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    dir_ = pattern;
}

OpenSslTool::~OpenSslTool() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::optional<std::string> OpenSslTool::run(const std::string& arguments, std::string_view input) {
    const auto in = dir_ / "input.bin";
    const auto out = dir_ / "output.bin";
    const auto err = dir_ / "error.txt";
    {
        std::ofstream file(in, std::ios::binary | std::ios::trunc);
        file.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    std::filesystem::remove(out);
    const std::string command = "openssl " + arguments + " < '" + in.string() + "' > '" +
                                out.string() + "' 2> '" + err.string() + "'";
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        lastError_ = command + ": " + readFile(err);
        return std::nullopt;
    }
    lastError_.clear();
    return readFile(out);
}
