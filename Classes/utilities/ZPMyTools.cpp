// The language operations of ZPMyTools (no views).
#include "ZPMyTools.h"

#include "DeviceInfo.h"

std::string ZPMyTools::getCurrentSysLanguage() {
    const std::string preferred = platform::DeviceInfo::preferredLanguage();
    // A substring search, so a tag with a region such as "zh-Hans-CN" matches too.
    if (preferred.find("zh-Hans") != std::string::npos) return "zh";
    if (preferred.find("zh-Hant") != std::string::npos) return "big5";
    return "en";
}

bool ZPMyTools::isChineseLanguage(const std::optional<std::string>& languageCode) {
    // The fallback yields only "zh", "big5" or "en", so the comparison below covers it as well.
    const std::string code = languageCode && !languageCode->empty() ? *languageCode : getCurrentSysLanguage();
    return code == "zh" || code == "big5";
}

std::string ZPMyTools::severLanguage(const std::string& languageCode) {
    if (languageCode == "zh" || languageCode == "big5" || languageCode == "th") return languageCode;
    if (languageCode == "malay") return "ms";
    // Unknown codes and an empty one end here too.
    return "en";
}
