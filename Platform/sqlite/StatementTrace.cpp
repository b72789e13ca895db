/*
 * Collects the SQL a connection runs, with bound values written in, by registering the object as
 * SQLite's trace callback from construction to destruction. queryPlan() needs no trace object and
 * returns the detail text of each plan row.
 */
#include "StatementTrace.h"

#include "Database.h"

#include <sqlite3.h>

#include <utility>

namespace platform {

StatementTrace::StatementTrace(std::shared_ptr<Database> db) : db_(std::move(db)) {
    // SQLite keeps this raw pointer, so the object must stay at one address until the destructor
    // unregisters it.
    if (db_ && db_->handle())
        sqlite3_trace_v2(db_->handle(), SQLITE_TRACE_STMT, &StatementTrace::onStatement, this);
}

StatementTrace::~StatementTrace() {
    if (db_ && db_->handle()) sqlite3_trace_v2(db_->handle(), 0, nullptr, nullptr);
}

int StatementTrace::onStatement(unsigned event, void* self, void* statement, void* text) {
    auto& trace = *static_cast<StatementTrace*>(self);
    if (event != SQLITE_TRACE_STMT || !statement) return 0;
    // A trigger's statements come as a comment ("-- ...") of the trigger;
    // the plans asked through queryPlan() are not the code's.
    const std::string_view sql = text ? static_cast<const char*>(text) : "";
    if (sql.starts_with("--") || sql.starts_with("EXPLAIN ")) return 0;
    // Null when memory runs out, and the statement is then left unrecorded; otherwise the text is
    // SQLite's allocation, copied before sqlite3_free().
    if (char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
        trace.statements_.emplace_back(expanded);
        sqlite3_free(expanded);
    }
    return 0;
}

std::vector<std::string> StatementTrace::queryPlan(Database& db, std::string_view sql) {
    std::vector<std::string> plan;
    auto rs = db.executeQuery("EXPLAIN QUERY PLAN " + std::string(sql));
    while (rs.next()) plan.push_back(rs.stringForColumn("detail"));
    return plan;
}

} // namespace platform
