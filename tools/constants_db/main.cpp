// zpchat_constants_db OUTPUT SCRIPT.sql...
//
// Builds the SQLite file OUTPUT from SQL scripts, run in the order given and
// all in one transaction. The database is written to a temporary file next
// to OUTPUT and renamed over it only once every statement has run and the
// file is on disk, so a failed build leaves OUTPUT as it was (or absent),
// never half written. An error names the script and the line of the
// statement that failed.
//
// The result is a single file in rollback-journal mode, so the app can open
// it read-only without creating anything beside it.

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool readWhole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

int lineOf(const std::string& text, const char* at) {
    int line = 1;
    for (const char* p = text.c_str(); p < at; ++p)
        if (*p == '\n') ++line;
    return line;
}

// Past blanks and comments, so that the line reported for a failing
// statement is the statement's own.
const char* skipSpaceAndComments(const char* p) {
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
        if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n') ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            if (!end) return p; // let SQLite report the open comment
            p = end + 2;
        } else {
            return p;
        }
    }
}

// Runs every statement of one script; on failure prints where and why.
bool runScript(sqlite3* db, const std::string& path) {
    std::string text;
    if (!readWhole(path, text)) {
        std::cerr << path << ": cannot read: " << std::strerror(errno) << "\n";
        return false;
    }
    const char* next = text.c_str();
    while (*next) {
        next = skipSpaceAndComments(next);
        if (!*next) break;
        const char* start = next;
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db, start, -1, &statement, &next);
        if (rc == SQLITE_OK && statement) {
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            }
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK) {
            std::cerr << path << ":" << lineOf(text, start) << ": " << sqlite3_errmsg(db) << "\n";
            sqlite3_finalize(statement);
            return false;
        }
        sqlite3_finalize(statement);
        if (next == start) break; // only a comment was left
    }
    return true;
}

bool exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    std::cerr << sql << ": " << (error ? error : "failed") << "\n";
    sqlite3_free(error);
    return false;
}

bool build(const std::string& path, const std::vector<std::string>& scripts) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::cerr << path << ": " << (db ? sqlite3_errmsg(db) : "cannot open") << "\n";
        sqlite3_close(db);
        return false;
    }
    bool ok = exec(db, "PRAGMA journal_mode=DELETE") && exec(db, "BEGIN");
    for (const auto& script : scripts) {
        if (!ok) break;
        ok = runScript(db, script);
    }
    ok = ok && exec(db, "COMMIT");
    if (sqlite3_close(db) != SQLITE_OK) {
        std::cerr << path << ": close failed\n";
        ok = false;
    }
    return ok;
}

bool syncPath(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " OUTPUT.db SCRIPT.sql...\n";
        return 2;
    }
    const std::string output = argv[1];
    const std::vector<std::string> scripts(argv + 2, argv + argc);

    std::string temporary = output + ".tmp-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        std::cerr << output << ": cannot create a temporary file: " << std::strerror(errno) << "\n";
        return 1;
    }
    // Shipped read-only data: readable by everyone.
    ::fchmod(fd, 0644);
    ::close(fd);

    bool ok = build(temporary, scripts) && syncPath(temporary, O_RDONLY);
    if (ok && std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::cerr << output << ": rename failed: " << std::strerror(errno) << "\n";
        ok = false;
    }
    if (!ok) {
        std::remove(temporary.c_str());
        std::remove((temporary + "-journal").c_str());
        return 1;
    }
    syncPath(folderOf(output), O_RDONLY | O_DIRECTORY);
    return 0;
}
