#include "ZPMultipleLogin.h"

std::shared_ptr<ZPMultipleLogin> ZPMultipleLogin::sharedInstance() {
    static auto* instance = new std::shared_ptr<ZPMultipleLogin>(std::make_shared<ZPMultipleLogin>());
    return *instance;
}
