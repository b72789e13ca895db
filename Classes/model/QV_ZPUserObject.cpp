#include "QV_ZPUserObject.h"

namespace {
std::shared_ptr<QV_ZPUserObject>& sharedSlot() {
    static auto* slot = new std::shared_ptr<QV_ZPUserObject>();
    return *slot;
}
} // namespace

std::shared_ptr<QV_ZPUserObject> QV_ZPUserObject::sharedUserInstance() {
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_shared<QV_ZPUserObject>();
    return slot;
}

void QV_ZPUserObject::resetForTesting() { sharedSlot().reset(); }
