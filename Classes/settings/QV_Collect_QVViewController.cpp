#include "QV_Collect_QVViewController.h"

#include "QV_ZPConstant.h"
#include "WeiboData.h"

#include <string>

void QV_Collect_QVViewController::init() {
    buildPicker(localized("ZP_Collection"), false);
    setItems(std::move(items));
}

void QV_Collect_QVViewController::setItems(std::vector<std::shared_ptr<WeiboData>> list) {
    items = std::move(list);
    std::vector<std::string> titles;
    for (const auto& item : items) {
        if (!item) {
            titles.emplace_back();
            continue;
        }
        switch (item->type) {
        case WeiboData::kTypeText: titles.push_back(item->content); break;
        case WeiboData::kTypeImages: titles.push_back(localized("ZP_Image")); break;
        case WeiboData::kTypeVoice: titles.push_back(localized("ZP_Voice")); break;
        case WeiboData::kTypeVideo: titles.push_back(localized("ZP_Video")); break;
        default: titles.push_back(item->files.empty() ? localized("ZP_File") : item->files.front().name); break;
        }
    }
    setRows(titles);
}

void QV_Collect_QVViewController::didTapRow(std::size_t index) {
    if (!isSend || index >= items.size() || !items[index]) return;
    auto keep = shared_from_this();
    if (auto listener = delegate.lock()) listener->collectVC(*this, items[index]);
    actionQuit();
}
