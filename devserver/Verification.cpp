// Image captchas, SMS codes through the stack's stand-in SMS gateway,
// invitation codes and security questions.
//
// A captcha ("getImgCode", an image the client loads directly) is kept per
// telephone (area code and number) for five minutes and is used up by the
// first SMS request that names it, right or wrong. An SMS code
// ("basic/randcode/sendSms", only with that number's captcha) is six
// digits, kept as a digest for ten minutes, one at a time per number, and
// is used up by the registration or login it serves. The gateway is the
// table sms_outbox and, unless switched off, one line on standard output
// for the person running the stack: it plays the phone network, so the
// code never comes back in the reply nor goes to the request log.
//
// A security answer is checked by "question/check" (at most five checks
// per account in fifteen minutes, right or wrong); a right one lets one
// password reset of the account through in the next ten minutes
// (useQuestionPass, for "user/password/reset" in Passwords.cpp).

#include "Verification.h"

#include "Database.h"
#include "Model.h"
#include "SecureRandom.h"
#include "Service.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

namespace devserver {

namespace {

// Times here are in seconds, compared directly with call.now: a captcha made at 1000 is refused
// from 1300 on.
constexpr double kCaptchaLifetime = 5 * 60;
constexpr double kSmsCodeLifetime = 10 * 60;
constexpr double kSmsResendInterval = 30;
// Wrong tries a code survives. The count is tested before the code is compared, so the fifth wrong
// try is still told "wrong", while a sixth is refused even with the right digits.
constexpr int kSmsCodeFailures = 5;
constexpr int kSmsOutboxKept = 1000;
constexpr int kQuestionChecks = 5;
constexpr double kQuestionCheckWindow = 15 * 60;
constexpr double kQuestionPassLifetime = 10 * 60;
constexpr int kCaptchaWidth = 140;
constexpr int kCaptchaHeight = 70;
// No 0/O, 1/I/L: a person reads these.
constexpr std::string_view kCaptchaLetters = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";

// Both bounds are inclusive and count bytes. Taking each byte as unsigned char keeps std::isdigit
// defined for bytes above 127, which a request may contain.
bool digitsOnly(const std::string& text, std::size_t min, std::size_t max) {
    return text.size() >= min && text.size() <= max &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Works byte by byte, which is enough for captcha texts, as their letters are ASCII. The unsigned
// char parameter keeps std::tolower defined for other bytes a user may type.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A random number below `bound`.
uint32_t verificationRandom(uint32_t bound) {
    // Four bytes fill the 32 bits of `value` exactly, and the remainder brings it into 0 to bound
    // - 1. `bound` must not be zero, since the remainder would then be undefined.
    const auto bytes = platform::randomBytes(4);
    uint32_t value = 0;
    for (auto b : bytes) value = (value << 8) | b;
    return value % bound;
}

// A multiple of 1/1048576 from 0 up to but not including 1, so a scaled coordinate stays below the
// width or height it is multiplied by.
double verificationUnit() { return verificationRandom(1u << 20) / double(1u << 20); }

std::string captchaText() {
    // Gives 4 or 5 letters; drawCaptcha spaces them by the actual length, so the range can change
    // here without changing the drawing.
    const uint32_t length = 4 + verificationRandom(2);
    std::string text;
    for (uint32_t i = 0; i < length; ++i) text += kCaptchaLetters[verificationRandom(kCaptchaLetters.size())];
    return text;
}

// Cairo hands the PNG over in pieces, so each call appends to the string that drawCaptcha passed
// as the closure. The success status tells Cairo to go on.
cairo_status_t appendPngBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The captcha picture: the letters tilted and coloured at random over
// noise lines and dots. Empty when Cairo fails.
std::string drawCaptcha(const std::string& text) {
    // Cairo's constructors return an object in an error state rather than null, and drawing on it
    // does nothing. That is why no step below is checked: a failure surfaces when the PNG is
    // written.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kCaptchaWidth, kCaptchaHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.93, 0.95, 0.97);
    cairo_paint(cr);
    // Each line is one Bézier curve: a random start, two control points and an end. Colour
    // channels run from 0.4 to 0.8, darker than the background, and the letters are drawn over the
    // lines.
    for (int i = 0; i < 6; ++i) {
        cairo_set_source_rgb(cr, 0.4 + 0.4 * verificationUnit(), 0.4 + 0.4 * verificationUnit(),
                             0.4 + 0.4 * verificationUnit());
        cairo_set_line_width(cr, 1 + verificationUnit());
        cairo_move_to(cr, verificationUnit() * kCaptchaWidth, verificationUnit() * kCaptchaHeight);
        cairo_curve_to(cr, verificationUnit() * kCaptchaWidth, verificationUnit() * kCaptchaHeight,
                       verificationUnit() * kCaptchaWidth, verificationUnit() * kCaptchaHeight,
                       verificationUnit() * kCaptchaWidth, verificationUnit() * kCaptchaHeight);
        cairo_stroke(cr);
    }
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 34);
    // Leaves 8 pixels at each side: 140 - 16 = 124, so four letters get 31 pixels each and five
    // get 24.8.
    const double step = (kCaptchaWidth - 16.0) / static_cast<double>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char letter[2] = {text[i], '\0'};
        // The save and restore pair confines the shift and tilt to one letter; without it they
        // would add up and carry later letters out of the picture.
        cairo_save(cr);
        // With four letters the first starts at x = 8 + 4.65 = 12.65. The baseline lies between y
        // = 44 and y = 52.
        cairo_translate(cr, 8 + step * static_cast<double>(i) + step * 0.15, 48 + 8 * (verificationUnit() - 0.5));
        // At most 0.3 radians, about 17 degrees, either way. The rotation follows the translation
        // so that the letter turns about its own origin and not the corner of the picture.
        cairo_rotate(cr, 0.6 * (verificationUnit() - 0.5));
        cairo_set_source_rgb(cr, 0.5 * verificationUnit(), 0.2 + 0.3 * verificationUnit(), 0.6 * verificationUnit());
        cairo_show_text(cr, letter);
        cairo_restore(cr);
    }
    // These dots come last and so lie over the letters, unlike the curves.
    for (int i = 0; i < 120; ++i) {
        cairo_set_source_rgb(cr, verificationUnit(), verificationUnit(), verificationUnit());
        cairo_rectangle(cr, verificationUnit() * kCaptchaWidth, verificationUnit() * kCaptchaHeight, 1.5, 1.5);
        cairo_fill(cr);
    }
    // The context holds its own reference to the surface, so releasing it first leaves the surface
    // usable for the PNG writing below.
    cairo_destroy(cr);
    std::string png;
    const bool written = cairo_surface_write_to_png_stream(surface, appendPngBytes, &png) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    // A failed write may leave part of a PNG in the string, so it is dropped; captchaImage takes
    // the empty string as failure and stores nothing.
    return written ? png : std::string();
}

// Uses up the number's captcha, right or wrong, and fails the request
// unless `given` is its text (in any case).
void useCaptcha(ApiCall& call, const std::string& telephone, const std::string& given) {
    auto rs = model::query(call.db(), "SELECT text, createTime FROM captchas WHERE telephone = ?", telephone);
    const bool found = rs.next();
    const std::string text = found ? rs.stringForColumn(0) : std::string();
    const double created = found ? rs.doubleForColumn(1) : 0;
    rs.close();
    if (!found) fail(code::kNotPermitted, "No image code was shown for this number; load one first");
    // Registered before the checks below, because each of them may refuse the request and the
    // captcha must be gone even then. Otherwise one picture could be guessed at repeatedly.
    // `telephone` is captured by value so the action does not depend on this function's variables.
    call.keepEvenIfRefused([&call, telephone] {
        model::exec(call.db(), "DELETE FROM captchas WHERE telephone = ?", telephone);
    });
    if (call.now >= created + kCaptchaLifetime)
        fail(code::kNotPermitted, "The image code has expired; load a new one");
    // The text was made in capitals, but both sides are lowered, so "ab3k" matches "AB3K". A
    // request without "imgCode" arrives here as an empty string and is refused.
    if (given.empty() || lowerCase(given) != lowerCase(text))
        fail(code::kNotPermitted, "The image code is wrong; load a new one");
}

// "basic/randcode/sendSms": a new code for the number, sent through the
// stand-in gateway. The reply carries no code.
nlohmann::json sendSmsCode(ApiCall& call) {
    const std::string areaCode = call.optionalText("areaCode", 8).value_or("86");
    const std::string phone = call.text("telephone", 32);
    if (!digitsOnly(areaCode, 1, 8)) failBadField("areaCode", "must be the digits of a calling code");
    if (!digitsOnly(phone, 5, 20)) failBadField("telephone", "must be a phone number (5 to 20 digits)");
    // Registration or not, a code is the same proof of the number.
    call.optionalFlag("isRegister");
    call.optionalText("language", 16);
    // The key shared by captchas and sms_codes: area code "86" and number "5550100" give
    // "865550100". checkSmsCode and captchaImage must be given the same joined form.
    const std::string telephone = areaCode + phone;
    // Comes before the resend check, so a request refused for asking too soon has also spent its
    // captcha and needs a new picture.
    useCaptcha(call, telephone, call.optionalText("imgCode", 32).value_or(""));

    auto& db = call.db();
    // Clears expired codes of all numbers, not just this one, so the table does not grow with
    // codes nobody entered.
    model::exec(db, "DELETE FROM sms_codes WHERE expireTime <= ?", call.now);
    auto rs = model::query(db, "SELECT sentTime FROM sms_codes WHERE telephone = ?", telephone);
    // A code sent at 1000 blocks another until 1030. A number whose code was already used up has
    // no row and so no wait.
    if (rs.next() && call.now < rs.doubleForColumn(0) + kSmsResendInterval)
        fail(code::kNotPermitted, "A code was sent to this number moments ago; wait half a minute");
    rs.close();

    char digits[8];
    // Zero padding keeps six digits: 42 becomes "000042". Six digits and the terminator take seven
    // of the eight bytes.
    std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(verificationRandom(1000000)));
    const std::string smsCode = digits;
    // Replacing the row makes an earlier code for the number worthless and starts its failure
    // count at 0. The digest covers the number too, so equal codes for two numbers differ in the
    // table; checkSmsCode must build the same "number:code" text.
    model::exec(db,
                "INSERT OR REPLACE INTO sms_codes (telephone, codeDigest, sentTime, expireTime, failures) "
                "VALUES (?, ?, ?, ?, 0)",
                telephone, model::md5(telephone + ":" + smsCode), call.now, call.now + kSmsCodeLifetime);
    model::exec(db, "INSERT INTO sms_outbox (telephone, code, sentTime) VALUES (?, ?, ?)", telephone, smsCode,
                call.now);
    // Trims by sequence number: with 1500 as the highest, rows up to 500 go and 501 to 1500 stay.
    model::exec(db, "DELETE FROM sms_outbox WHERE seq <= (SELECT MAX(seq) FROM sms_outbox) - ?", kSmsOutboxKept);
    // Printing waits for the commit so that the console does not show a code that was never
    // stored. The strings are copied because this function has returned by then.
    if (call.options().printSmsCodes)
        call.afterCommit([areaCode, phone, smsCode] {
            std::printf("SMS to +%s %s: %s\n", areaCode.c_str(), phone.c_str(), smsCode.c_str());
            // Standard output is block buffered when it goes to a pipe or file, and the line would
            // otherwise appear late.
            std::fflush(stdout);
        });
    return nlohmann::json::object();
}

// ---- security questions ----------------------------------------------------------

struct CatalogueQuestion {
    const char* id;
    const char* question;
};

// The ids are stored with users' answers. Changing or removing one makes questionList skip it for
// accounts that answered it, and answersIn accepts only ids found here.
constexpr CatalogueQuestion kQuestionCatalogue[] = {
    {"1", "您母亲的姓名是？"},
    {"2", "您父亲的姓名是？"},
    {"3", "您配偶的姓名是？"},
    {"4", "您的出生地是？"},
    {"5", "您小学班主任的名字是？"},
    {"6", "您最喜欢的电影是？"},
    {"7", "您第一只宠物的名字是？"},
    {"8", "您最好的朋友的名字是？"},
    {"9", "您初中学校的名字是？"},
    {"10", "您最喜欢的食物是？"},
    {"11", "您童年的绰号是？"},
    {"12", "您最难忘的城市是？"},
};

bool inCatalogue(const std::string& id) {
    return std::any_of(std::begin(kQuestionCatalogue), std::end(kQuestionCatalogue),
                       [&](const CatalogueQuestion& q) { return id == q.id; });
}

// Used both when answers are stored and when they are checked, so surrounding blanks do not
// matter, though case does. "  Rex " starts at 2 and ends at 4, giving 4 - 2 + 1 = 3 characters.
// Blank text gives an empty string.
std::string trimmedAnswer(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The salt is made anew for each stored answer, so equal answers have different digests. Changing
// this text form would make stored answers fail every later check.
std::string answerCheck(const std::string& salt, const std::string& answer) {
    return model::md5(salt + ":answer:" + answer);
}

// "question/list": the catalogue the answers are chosen from, or with
// "userName" the questions that account answered (none for a name no
// account has, so the list tells no names apart).
nlohmann::json questionList(ApiCall& call) {
    nlohmann::json list = nlohmann::json::array();
    if (!call.has("userName")) {
        for (const auto& q : kQuestionCatalogue) list.push_back({{"id", q.id}, {"question", q.question}});
        return list;
    }
    const int64_t userId = verification::userOfAccountName(call.db(), call.text("userName", 64));
    auto rs = model::query(call.db(), "SELECT questionId FROM security_answers WHERE userId = ? ORDER BY position",
                           userId);
    while (rs.next()) {
        const std::string id = rs.stringForColumn(0);
        for (const auto& q : kQuestionCatalogue)
            if (id == q.id) list.push_back({{"id", q.id}, {"question", q.question}});
    }
    return list;
}

// "question/check": whether the answer is the account's answer to that
// question (data true or false).
nlohmann::json questionCheck(ApiCall& call) {
    const std::string userName = call.text("userName", 64);
    const std::string questionId = call.text("qid", 16);
    const std::string answer = trimmedAnswer(call.text("answer", 256));
    auto& db = call.db();
    const int64_t userId = verification::userOfAccountName(db, userName);
    // An unknown name gets the same reply as a wrong answer. It returns before the attempt count,
    // which is kept per user id.
    if (userId == 0) return false;
    // Limit first, then record: the fifth check finds four earlier ones and passes, the sixth
    // finds five and is refused without being recorded itself.
    verification::limitAttempts(call, "question", userId, kQuestionChecks, kQuestionCheckWindow);
    verification::recordAttempt(call, "question", userId);
    auto rs = model::query(db, "SELECT salt, answerCheck FROM security_answers WHERE userId = ? AND questionId = ?",
                           userId, questionId);
    // A question the account never answered has no row, and the short circuit then yields false
    // without reading the columns.
    const bool right =
        rs.next() && model::sameSecret(answerCheck(rs.stringForColumn(0), answer), rs.stringForColumn(1));
    rs.close();
    // A right answer renews the time of the pass; a wrong one leaves an earlier pass in place
    // until useQuestionPass spends it or it lapses.
    if (right)
        model::exec(db, "INSERT OR REPLACE INTO question_passes (userId, passTime) VALUES (?, ?)", userId, call.now);
    return right;
}

// "question/set": the signed-in account's three answers.
nlohmann::json questionSet(ApiCall& call) {
    if (auto userId = call.optionalInteger("userId", 1); userId && *userId != call.userId)
        fail(code::kNotPermitted, "Only the own security questions can be set");
    call.optionalText("phone", 64);
    // The list is fully parsed before storeAnswers deletes anything, so a malformed one leaves the
    // former answers as they were.
    verification::storeAnswers(call, call.userId, verification::answersIn(call, "questions"));
    return nullptr;
}

} // namespace

// Runs without an ApiCall, so it manages its own transaction and builds its own refusals, as JSON
// in an Image with an HTTP status. The picture is drawn before the transaction opens, which keeps
// the write lock short.
Service::Image Service::captchaImage(const std::string& telephone) {
    const auto refused = [this](int status, int64_t resultCode, const std::string& message) {
        return Image{status, "application/json; charset=utf-8", reply(resultCode, message, nullptr).dump()};
    };
    if (!db_) return refused(500, code::kInternal, "The server is not running");
    // The bounds are the sums of those in sendSmsCode: 1 + 5 digits at least, 8 + 20 at most.
    if (!digitsOnly(telephone, 6, 28))
        return refused(400, code::kBadParameter, "Field \"telephone\" must be the calling code and number (digits)");
    const std::string text = captchaText();
    std::string png = drawCaptcha(text);
    const double time = now();
    auto transaction = db_->beginTransaction(platform::TransactionMode::Immediate);
    // The chain stops at the first failure and commits last, so a captcha is stored only when its
    // picture exists. Loading another picture for a number replaces the earlier text, and expired
    // rows of all numbers are cleared on the way.
    const bool stored =
        transaction && !png.empty() &&
        db_->executeUpdate("DELETE FROM captchas WHERE createTime <= ?", time - kCaptchaLifetime) &&
        db_->executeUpdate("INSERT OR REPLACE INTO captchas (telephone, text, createTime) VALUES (?, ?, ?)", telephone,
                           text, time) &&
        transaction.commit();
    if (!stored) return refused(500, code::kInternal, "The image code could not be made");
    return {200, "image/png", std::move(png)};
}

// `telephone` is area code and number joined, as sendSmsCode stored it. With `useUp` false a right
// code stays valid for a later call. Each failure carries the caller's `refusal` code.
void verification::checkSmsCode(ApiCall& call, const std::string& telephone, const std::string& code, bool useUp,
                                int64_t refusal) {
    auto rs = model::query(call.db(), "SELECT codeDigest, expireTime, failures FROM sms_codes WHERE telephone = ?",
                           telephone);
    if (!rs.next()) fail(refusal, "No SMS code is waiting for this number (used, or never sent); ask for a new one");
    const std::string digest = rs.stringForColumn(0);
    const double expires = rs.doubleForColumn(1);
    const int64_t failures = rs.int64ForColumn(2);
    rs.close();
    if (call.now >= expires || failures >= kSmsCodeFailures)
        fail(refusal, "The SMS code has expired; ask for a new one");
    if (code.empty() || !model::sameSecret(model::md5(telephone + ":" + code), digest)) {
        // The refusal below must not undo this count, or the limit of wrong tries would never be
        // reached.
        call.keepEvenIfRefused([&call, telephone] {
            model::exec(call.db(), "UPDATE sms_codes SET failures = failures + 1 WHERE telephone = ?", telephone);
        });
        fail(refusal, "The SMS code is wrong");
    }
    // A plain change, unlike the failure count: it is not registered to be kept if the request is
    // refused further on.
    if (useUp) model::exec(call.db(), "DELETE FROM sms_codes WHERE telephone = ?", telephone);
}

// Mode 0 ignores codes altogether. Mode 1 demands one when `missingRefused` is set; otherwise a
// missing code is accepted. A code that is given must be valid in each mode but 0: a configured
// one, an existing user's own or an unspent pass card's.
std::optional<std::string> verification::checkedInviteCode(const ApiCall& call, bool missingRefused) {
    const int mode = call.options().signUp.registerInviteCode;
    if (mode == 0) return std::nullopt;
    const auto given = call.optionalText("inviteCode", 64);
    if (!given) {
        if (mode == 1 && missingRefused)
            fail(code::kNotPermitted, "An invitation code is required to register on this server");
        return std::nullopt;
    }
    const auto& codes = call.options().signUp.inviteCodes;
    if (std::find(codes.begin(), codes.end(), *given) == codes.end() && inviterOf(call.db(), *given) == 0)
        fail(code::kNotPermitted, "The invitation code is not valid");
    return given;
}

// Does not validate the code; that is checkedInviteCode's work. A pass card is spent (status 1 to
// 2) and its owner's own code is recorded in its place, so a card of user 1005 is kept as
// "ZP1005". Other codes are recorded as given.
void verification::recordInviteCode(ApiCall& call, int64_t userId, const std::string& code) {
    std::string kept = code;
    auto card = model::query(call.db(), "SELECT userId FROM pass_cards WHERE code = ? AND status = 1", code);
    if (card.next()) {
        const int64_t owner = card.int64ForColumn(0);
        card.close();
        model::exec(call.db(), "UPDATE pass_cards SET status = 2, usedBy = ? WHERE code = ?", userId, code);
        kept = ownInviteCode(owner);
    } else {
        card.close();
    }
    model::exec(call.db(), "INSERT OR REPLACE INTO user_invites (userId, inviteCode, createTime) VALUES (?, ?, ?)",
                userId, kept, call.nowSeconds());
}

// inviterOf parses this form back into the user id, so the two must change together.
std::string verification::ownInviteCode(int64_t userId) { return "ZP" + std::to_string(userId); }

int64_t verification::inviterOf(platform::Database& db, const std::string& code) {
    // At most 20 characters leaves 18 digits, which fit in 64 bits, so std::stoll cannot overflow.
    // Refusing a leading zero gives each user one spelling: "ZP7" counts, "ZP007" does not. The
    // length test comes first because it guards code[2].
    if (code.size() > 2 && code.compare(0, 2, "ZP") == 0 && code.size() <= 20 &&
        code.find_first_not_of("0123456789", 2) == std::string::npos && code[2] != '0') {
        const int64_t id = std::stoll(code.substr(2));
        if (model::userExists(db, id)) return id;
    }
    // Reached also by a "ZP" code whose user does not exist. The result 0 means that nobody stands
    // behind the code.
    auto rs = model::query(db, "SELECT userId FROM pass_cards WHERE code = ? AND status = 1", code);
    return rs.next() ? rs.int64ForColumn(0) : 0;
}

bool verification::inviteRecorded(platform::Database& db, int64_t userId) {
    auto rs = model::query(db, "SELECT 1 FROM user_invites WHERE userId = ?", userId);
    return rs.next();
}

std::vector<verification::Answer> verification::answersIn(const ApiCall& call, std::string_view field) {
    // The checks below rely on this never returning: `q` and `a` are dereferenced right after the
    // test that they were found.
    const auto problem = [&] {
        failBadField(field, "must be a JSON list of three {\"q\": question id, \"a\": answer} to different "
                            "questions of \"question/list\"");
    };
    const auto parsed = call.jsonField(field, 4096);
    if (!parsed.is_array() || parsed.size() != 3) problem();
    std::vector<Answer> answers;
    std::set<std::string> ids;
    for (const auto& entry : parsed) {
        if (!entry.is_object()) problem();
        const auto q = entry.find("q");
        const auto a = entry.find("a");
        if (q == entry.end() || a == entry.end() || !a->is_string()) problem();
        // A numeric 3 and the string "3" name the same question. Any other JSON type leaves the id
        // empty, which the catalogue does not contain.
        std::string id;
        if (q->is_string()) id = q->get<std::string>();
        else if (q->is_number_integer()) id = std::to_string(q->get<int64_t>());
        const std::string answer = trimmedAnswer(a->get<std::string>());
        // The insertion into `ids` fails for a repeated id, so with exactly three entries the
        // answers cover three different questions.
        if (!inCatalogue(id) || !ids.insert(id).second) problem();
        // Measured after trimming and in bytes, not characters: 128 bytes hold 42 Chinese
        // characters of three bytes each in UTF-8.
        if (answer.empty() || answer.size() > 128) failBadField(field, "needs answers of 1 to 128 bytes");
        answers.push_back({id, answer});
    }
    return answers;
}

// Replaces the whole set, so no answer from an earlier choice of questions remains. The index
// becomes the position by which questionList orders them.
void verification::storeAnswers(ApiCall& call, int64_t userId, const std::vector<Answer>& answers) {
    auto& db = call.db();
    model::exec(db, "DELETE FROM security_answers WHERE userId = ?", userId);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const std::string salt = model::randomHex(16);
        model::exec(db,
                    "INSERT INTO security_answers (userId, position, questionId, salt, answerCheck) "
                    "VALUES (?, ?, ?, ?, ?)",
                    userId, static_cast<int64_t>(i), answers[i].questionId, salt,
                    answerCheck(salt, answers[i].answer));
    }
}

// Returns 0 when no account has the name; questionCheck tests for that value.
int64_t verification::userOfAccountName(platform::Database& db, const std::string& name) {
    auto rs = model::query(db, "SELECT userId FROM users WHERE account = ?", name);
    return rs.next() ? rs.int64ForColumn(0) : 0;
}

void verification::useQuestionPass(ApiCall& call, int64_t userId) {
    // A pass earned at 1000 serves until just before 1600.
    auto rs = model::query(call.db(), "SELECT 1 FROM question_passes WHERE userId = ? AND passTime > ?", userId,
                           call.now - kQuestionPassLifetime);
    if (!rs.next())
        fail(code::kNotPermitted, "Answer one of the account's security questions first (a right answer allows "
                                  "one reset in the next ten minutes)");
    rs.close();
    // Deleting the row is what limits a right answer to a single reset.
    model::exec(call.db(), "DELETE FROM question_passes WHERE userId = ?", userId);
}

void verification::limitAttempts(ApiCall& call, std::string_view kind, int64_t userId, int limit, double window) {
    auto& db = call.db();
    const std::string k(kind);
    // Dropping attempts older than the window first lets the plain count below cover just the
    // window. Attempts age out one by one, so the window slides instead of restarting.
    model::exec(db, "DELETE FROM check_attempts WHERE kind = ? AND userId = ? AND time <= ?", k, userId,
                call.now - window);
    auto rs = model::query(db, "SELECT COUNT(*) FROM check_attempts WHERE kind = ? AND userId = ?", k, userId);
    if (rs.next() && rs.int64ForColumn(0) >= limit)
        fail(code::kTooManyAttempts, "Too many tries lately; try again in " +
                                         std::to_string(static_cast<int>(window / 60)) + " minutes");
}

// Kept even if the request is refused, so failed requests count towards limitAttempts too. `kind`
// is copied into a string because the view may not outlive this call.
void verification::recordAttempt(ApiCall& call, std::string_view kind, int64_t userId) {
    call.keepEvenIfRefused([&call, k = std::string(kind), userId] {
        model::exec(call.db(), "INSERT INTO check_attempts (kind, userId, time) VALUES (?, ?, ?)", k, userId,
                    call.now);
    });
}

// Setting answers needs a signed-in caller, since questionSet stores them under call.userId. The
// others serve people who cannot sign in yet, such as someone registering or resetting a password.
void addVerificationEndpoints(EndpointTable& table) {
    table["basic/randcode/sendSms"] = {Access::Open, sendSmsCode};
    table["question/list"] = {Access::Open, questionList};
    table["question/set"] = {Access::Token, questionSet};
    table["question/check"] = {Access::Open, questionCheck};
}

} // namespace devserver
