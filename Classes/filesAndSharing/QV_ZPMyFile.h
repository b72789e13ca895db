#pragma once

#include "ZPPickerScreen.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The local file picker: the files of the user's temporary folder, one row
// each by name (hidden files and folders left out, in name order). A tap
// hands the file's path to didSelect and closes the picker. Create, set
// didSelect, init(), push.
class QV_ZPMyFile : public ZPPickerScreen {
public:
    void init();

    std::function<void(const std::string& path)> didSelect;
    // The paths listed, in row order.
    std::vector<std::string> files;

protected:
    void didTapRow(std::size_t index) override;
};
