#pragma once

#include "AttributedString.h"
#include "Color.h"
#include "Font.h"
#include "Geometry.h"
#include "Utf16.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Text checks, input validators, text measuring, time-text conversions and
// digests. Class operations only; operations on "the receiving text" take
// that text as their first argument.
//
// Character counts and positions are UTF-16 units, as the app counts them.
// Patterns are matched against the whole text with ICU regular
// expressions. Time patterns are ICU date patterns in the device's locale.
class NSStrUtil {
public:
    // ---- null and blank ----------------------------------------------------
    // False for null; true for numbers (and booleans); for a text, false
    // when it is empty after trimming white space and line breaks or reads
    // "null" or "(null)", true otherwise; true for anything else.
    static bool notEmptyOrNull(const nlohmann::json& object);
    // The negation of notEmptyOrNull().
    static bool isEmptyOrNull(const nlohmann::json& object);
    // The text without white space and line breaks (Unicode's) at both ends.
    static std::string trimString(const std::string& text);
    // The text is empty or reads "(null)", "null" or "<null>".
    static bool isNull(const std::string& text);
    // Null, or a text that is empty or reads "(null)", "null" or "<null>";
    // spaces count as content. Numbers and other values are not blank.
    static bool isBlankString(const nlohmann::json& object);

    // ---- validators ----------------------------------------------------------
    // 11 digits: 1, then 3 to 9, then nine more.
    static bool validatePhone(const std::string& text);
    // The 18-character resident identity number (GB 11643, ISO 7064 MOD
    // 11-2); the check character X in either case.
    static bool IsIdentityCard(const std::string& text);
    // The Luhn check over the whole text (a single "0" passes, "" fails).
    static bool checkCardNo(const std::string& text);
    // Only digits, full stops and line feeds ("" passes).
    static bool validatePriceNum(const std::string& text);
    // Only CJK unified ideographs U+4E00...U+9FA5, at least one.
    static bool inputShouldChinese(const std::string& text);
    // Base64 text with padding, at least one group.
    static bool inputBase64Coding(const std::string& text);
    // 6 to 20 ASCII letters and digits, neither all digits nor all letters.
    static bool isPasswordStrNumberAndCharacter(const std::string& text);
    // A web address: http or https, a host of letters, digits, "-" and ".",
    // an optional port and path; a text of five UTF-16 units or more
    // starting with "www." is read with "http://" in front ("www." alone is
    // no address).
    static bool isUrl(const std::string& text);
    // A mainland mobile number: 11 digits in one of the operators' number
    // ranges (four patterns, any one matching the whole text).
    static bool isMobileNumber(const std::string& text);

    // ---- markup ----------------------------------------------------------------
    // The text as "<node>text</node>"; no text is written "(null)".
    static std::string makeNode(const std::optional<std::string>& text);

    // ---- measuring (points) --------------------------------------------------
    // The bounding size of the text in the font, wrapped at the width of
    // `maxSize` (its height does not cut lines off); not rounded.
    static platform::Size sizeOfTextWithMaxSize(const std::string& text, platform::Size maxSize,
                                                const platform::Font& font);
    static platform::Size sizeWithText(const std::string& text, platform::Size maxSize, const platform::Font& font);
    // Zero for an empty text; else the bounding size with each side rounded
    // up to a whole point, then capped at `size`.
    static platform::Size getSizeWithFont(const std::string& text, const platform::Font& font, platform::Size size);
    // The height in the bold system font of that size at the width.
    static double heightwoForWordContent(const std::string& text, int32_t fontSize, double contentWidth);
    // The width of the first line in the bold system font of that size.
    static double widthwoForWordContent(const std::string& text, int32_t fontSize);
    // n lines (measured height / line height, truncated) in the system font
    // of `fontSize`: 0 gives 0, 1 one line height, otherwise n line heights
    // and n - 1 spacings; rounded up to a whole point.
    static double getHeightOfStringWithspace(const std::string& text, float lineSpacing, platform::Size maxSize,
                                             double fontSize);
    // The text of each laid-out line inside (0, 0, max width, max height),
    // in order; lines that do not fit into the height are left out.
    static std::vector<std::string> getLinesArrayOfStringWithMaxSize(const std::string& text,
                                                                      platform::Size maxSize,
                                                                      const platform::Font& font);
    // The text with the system font of `fontSize` over `fontRange` and the
    // colour over `colorRange`, each when its length is above 0.
    static platform::AttributedString attrStrWith(const std::string& text, double fontSize,
                                                  platform::TextRange fontRange, platform::Color color,
                                                  platform::TextRange colorRange);

    // ---- time texts (seconds since 1970) ------------------------------------
    // The current time in whole seconds, as decimal text.
    static std::string getNowTimeTimestamp();
    // The seconds text (a 64-bit integer) written with the pattern in the
    // device's time zone.
    static std::string timeStampToStringWithFormaterStr(const std::string& seconds, const std::string& format);
    // The date text read with the pattern in China's time zone
    // ("Asia/Shanghai"), as whole seconds in decimal; "0" when it does not
    // parse.
    static std::string formatTimeToTimestampWithFormaterStr(const std::string& dateText, const std::string& format);
    // Read with the old pattern as above, written with the new one.
    static std::string timeStrToNewTimeStrWithOldFormaterStr(const std::string& dateText,
                                                             const std::string& oldFormat,
                                                             const std::string& newFormat);
    // "N minutes ago" (the text of "ZP_MinutesAgo") under an hour; else the time of day ("HH:mm:ss") when it is
    // today, and the date ("yyyy-MM-dd") before today.
    static std::string toCustomTimeStrFormaterStr(const std::string& dateText, const std::string& format);

    // ---- digests and identifiers ----------------------------------------------
    // MD5 of the UTF-8 bytes, 32 lower-case hex digits.
    static std::string md5String(const std::string& text);
    // Each byte as two lower-case hex digits; nothing for a count below 1.
    static std::string stringFromBytes(const uint8_t* bytes, int32_t length);
    // This install's identifier, upper-case, 36 characters.
    static std::string getUUID();

    // The zone formatTimeToTimestampWithFormaterStr() reads dates in.
    static constexpr const char* kChinaTimeZone = "Asia/Shanghai";
};
