// The session class's text class operations without views: text heights,
// values as text and today's date. The label, text-field and button
// operations are in ZPXMPP+Text+UI.cpp.
#include "ZPXMPP.h"

#include "Clock.h"
#include "Font.h"
#include "NSStrUtil.h"
#include "TimeUtil.h"
#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

#include <limits>

double ZPXMPP::getLabelHeightWithContent(const std::optional<std::string>& content, double labelWidth,
                                         int64_t labelFontSize) {
    if (!content || content->empty()) return 0;
    // As tall as a single-precision height allows: nothing is cut off.
    const platform::Size limit{labelWidth, static_cast<double>(std::numeric_limits<float>::max())};
    return NSStrUtil::sizeOfTextWithMaxSize(*content, limit,
                                            platform::Font::systemFont(static_cast<double>(labelFontSize)))
        .height;
}

std::string ZPXMPP::getString(const nlohmann::json& value) { return ZPTextOrJson(value); }

std::string ZPXMPP::getCurrentDay() { return TimeUtil::formatDate(platform::wallNow(), "yyyy-MM-dd"); }
