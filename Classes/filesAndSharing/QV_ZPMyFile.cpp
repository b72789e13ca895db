#include "QV_ZPMyFile.h"

#include "FileInfo.h"
#include "FileSystem.h"
#include "QV_ZPConstant.h"

#include <algorithm>

void QV_ZPMyFile::init() {
    buildPicker(localized("ZP_File"), false);
    files.clear();
    std::vector<std::string> names;
    const std::string folder = FileInfo::temporaryMediaFolder();
    if (!folder.empty()) {
        for (const auto& name : platform::FileSystem::contentsOfDirectory(folder)) {
            if (name.empty() || name[0] == '.') continue;
            if (platform::FileSystem::isDirectory(folder + name)) continue;
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) files.push_back(folder + name);
    setRows(names);
}

void QV_ZPMyFile::didTapRow(std::size_t index) {
    if (index >= files.size()) return;
    const std::string path = files[index];
    auto keep = shared_from_this();
    if (didSelect) didSelect(path);
    actionQuit();
}
