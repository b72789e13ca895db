#include "QV_ZPShareManager.h"

namespace {

std::unique_ptr<QV_ZPShareManager>& shareManagerSlot() {
    static std::unique_ptr<QV_ZPShareManager> manager;
    return manager;
}

} // namespace

QV_ZPShareManager& QV_ZPShareManager::defaultManager() {
    auto& slot = shareManagerSlot();
    if (!slot) slot = std::make_unique<QV_ZPShareManager>();
    return *slot;
}

void QV_ZPShareManager::resetForTesting() { shareManagerSlot().reset(); }

void QV_ZPShareManager::shareWith(const QV_ZPShareModel& model,
                                  const std::weak_ptr<QV_ZPShareManagerDelegate>& delegate_) {
    delegate = delegate_;
    (void)model;
}

void QV_ZPShareManager::shareWebPageToPlatformType(int platformType, const std::string& url, const std::string& title,
                                                   const std::string& content, const platform::ImageRef& image) {
    (void)platformType, (void)url, (void)title, (void)content, (void)image;
}
