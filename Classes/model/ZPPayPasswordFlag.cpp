/*
 * Reads the stored flag afresh on each call and judges that local copy, so the answer needs no
 * signed-in user.
 */
#include "ZPPayPasswordFlag.h"

#include "QV_ZPUserObject.h"
#include "UserDefaults.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"
#include "ZPSettingsKeys.h"

#include <nlohmann/json.hpp>

bool ZPPayPasswordFlag::isSet() {
    const nlohmann::json flag = platform::UserDefaults::standard().object(zpdefaults::kPayPassword);
    if (const auto& me = ZPServer::sharedServer().myself) me->profile().isPayPassword = flag;
    return ZPTruth(&flag);
}
