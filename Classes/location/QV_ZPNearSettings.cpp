/*
 * Tests a telephone against one setting, where an empty setting matches nobody, not even an empty
 * telephone.
 */
#include "QV_ZPNearSettings.h"

#include "BuildSettings.h"

bool QV_ZPNearIsSpecialAccount(const std::string& telephone) {
    const auto special = BuildSettings::shared().string("specialAccountPhone");
    return !special.empty() && telephone == special;
}
