#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Database;

// Records the statements one connection runs while the trace lives, each
// with its bound values written in (as sqlite3_expanded_sql gives them),
// so that a test can look at what the code really asks of a database, for
// example the plan of every query a screen runs when it opens:
//
//     platform::StatementTrace trace(db);
//     openTheScreen();
//     for (const auto& sql : trace.statements())
//         check(platform::StatementTrace::queryPlan(*db, sql));
//
// One trace per connection at a time; it ends before the connection
// closes. Statements of triggers are left out.
class StatementTrace {
public:
    explicit StatementTrace(std::shared_ptr<Database> db);
    ~StatementTrace();
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

    const std::vector<std::string>& statements() const noexcept { return statements_; }
    void clear() noexcept { statements_.clear(); }

    // The "detail" lines of EXPLAIN QUERY PLAN for one statement without
    // parameters; empty when it cannot be explained.
    static std::vector<std::string> queryPlan(Database& db, std::string_view sql);

private:
    static int onStatement(unsigned event, void* self, void* statement, void* text);

    std::shared_ptr<Database> db_;
    std::vector<std::string> statements_;
};

} // namespace platform
