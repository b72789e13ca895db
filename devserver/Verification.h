#pragma once

// What a sign-up or sign-in proves besides a password (Verification.cpp):
// image captchas, SMS codes, invitation codes and security-question
// answers.

#include "ApiCall.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Database;
}

namespace devserver::verification {

// Checks `code` against the SMS code last sent to `telephone` (area code
// and number, digits only). A wrong code is counted (five void it); a right
// one is used up when `useUp`. Fails the request with `refusal` otherwise.
void checkSmsCode(ApiCall& call, const std::string& telephone, const std::string& code, bool useUp,
                  int64_t refusal);

// The request's "inviteCode" as the configuration asks for it: nullopt
// when none is given or none is asked for. Fails when a given code is not
// one of the server's, a user's own invitation code or a valid pass card
// (Invites.cpp), and, with `missingRefused`, when a required one is
// missing.
std::optional<std::string> checkedInviteCode(const ApiCall& call, bool missingRefused);
// Keeps the invitation code an account gave (an empty one: asked, none
// given). A pass card is used up by it and kept as its owner's own code,
// so that the owner's invited users list the account.
void recordInviteCode(ApiCall& call, int64_t userId, const std::string& code);
// Whether the account was asked for its invitation code already.
bool inviteRecorded(platform::Database& db, int64_t userId);

// One security question with its answer as the client sends it.
struct Answer {
    std::string questionId;
    std::string answer;
};
// The JSON text of a field: three answers to different questions of the
// catalogue ([{"q": id, "a": answer}, ...]); fails the request otherwise.
std::vector<Answer> answersIn(const ApiCall& call, std::string_view field);
// Replaces the account's answers; each is kept as a salted digest only.
void storeAnswers(ApiCall& call, int64_t userId, const std::vector<Answer>& answers);

// The account an account name names; 0 for none.
int64_t userOfAccountName(platform::Database& db, const std::string& name);
// Uses up the account's passed "question/check" of the last ten minutes
// (one check serves one password reset); fails the request with
// code::kNotPermitted when there is none.
void useQuestionPass(ApiCall& call, int64_t userId);

// Checks of a secret per account ("question/check", a pay password):
// fails the request with code::kTooManyAttempts when `limit` attempts of
// `kind` were recorded for the account in the last `window` seconds.
void limitAttempts(ApiCall& call, std::string_view kind, int64_t userId, int limit, double window);
// Records one attempt; it stands even when the request is refused.
void recordAttempt(ApiCall& call, std::string_view kind, int64_t userId);

// A user's own invitation code, "ZP" and the user id.
std::string ownInviteCode(int64_t userId);
// The user whose own code or valid pass card `code` is; 0 for none.
int64_t inviterOf(platform::Database& db, const std::string& code);

} // namespace devserver::verification
