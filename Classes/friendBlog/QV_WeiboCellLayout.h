#pragma once

#include "Color.h"
#include "ZPFeedStyle.h"
#include "ZPHouseStyle.h"

#include <cstdint>
#include <string>

struct ObjUrlData;

// The post row's named layout values and colours, and the small pure rules
// of its layout (QV_WeiboCell.cpp, QV_WeiboCell+Comments.cpp).
namespace weibocell {

// What the expand/collapse link adds below the text.
inline constexpr double kExpandLinkSpace = 25;
inline constexpr double kFileCardHeight = 100;
inline constexpr double kShareCardHeight = 70;
inline constexpr double kVoiceBarHeight = 30;
// The voice bar: its width at 0 seconds and the most the length adds.
inline constexpr double kVoiceBarMinWidth = 70;
inline constexpr double kVoiceBarMaxExtra = 130;
// The likes line's font size and the comment rows'.
inline constexpr double kPraiseFontSize = 14;
inline constexpr int kCommentFontSize = 13;
// What a comment row adds to its record's height.
inline constexpr int kCommentRowGap = 4;
// The system account, whose avatar opens no profile.
inline constexpr const char* kSystemAccount = "10000";
// The profile screen's "from" type for a person found in the feed.
inline constexpr int kProfileFromFeed = 6;
// The reply word of the Chinese reply titles ("ZP_Reply" in Chinese): a
// title holding it is rewritten with remark names, written the same way.
inline constexpr const char* kChineseReplyWord = "回复";

inline const platform::Color kNameColor = ZPFeedStyle::kFeedNameBlue;
inline const platform::Color kTextColor = ZPHouseStyle::kBodyText;
inline const platform::Color kTimeColor = platform::Color::rgba(136 / 255.0, 136 / 255.0, 138 / 255.0);
inline const platform::Color kActionTitleColor = platform::Color::rgba(85 / 255.0, 107 / 255.0, 149 / 255.0);
inline const platform::Color kFileCardColor = platform::Color::rgba(236 / 255.0, 237 / 255.0, 239 / 255.0);
inline const platform::Color kShareCardColor = ZPHouseStyle::kCardLine;
inline const platform::Color kSeparateLineColor = platform::Color::rgba(227 / 255.0, 227 / 255.0, 227 / 255.0);
inline const platform::Color kPraiseRuleColor = platform::Color::white(0.9);
inline const platform::Color kCommentBodyColor = platform::Color::rgba(51 / 255.0, 51 / 255.0, 51 / 255.0);

// The extension of a file name (after the last dot), "" without one.
std::string mediaExtension(const std::string& name);
// What a file card shows: the file's name, else its address's last path
// component (query and fragment left out).
std::string fileCardTitle(const ObjUrlData& file);
// The voice bar's width for a clip of that many seconds on a screen of
// that width: 70 plus ⌊(width − 126) / 30⌋ a second, at most 130 more.
double voiceBarWidth(int64_t seconds, double screenWidth);

} // namespace weibocell
