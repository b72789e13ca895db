#include "QV_ZPConstant.h"

#include "AppInfo.h"
#include "Database.h"
#include "DeviceInfo.h"
#include "Log.h"
#include "UserDefaults.h"

#include <unordered_map>

namespace {

constexpr const char* kDatabaseName = "constant.db";
constexpr const char* kMissingTextSuffix = "SQL错误";
constexpr double kDefaultChatFont = 16;

// The language of the device, as the texts know languages: Simplified
// Chinese "zh", Traditional Chinese "big5", anything else "en". Only the
// most preferred language counts.
std::string currentSysLanguage() {
    const std::string preferred = platform::DeviceInfo::preferredLanguage();
    if (preferred.find("zh-Hans") != std::string::npos) return "zh";
    if (preferred.find("zh-Hant") != std::string::npos) return "big5";
    return "en";
}

std::string columnForLanguage(const std::string& code) {
    if (code == "zh" || code == "big5" || code == "malay" || code == "th") return code;
    return "en";
}

} // namespace

struct QV_ZPConstant::Impl {
    std::shared_ptr<platform::Database> database;
    std::string languageColumn;
    std::string sysLanguage;
    double chatFont = kDefaultChatFont;
    std::unordered_map<std::string, std::string> localized;
    bool loaded = false;

    ~Impl() {
        if (database) database->close();
    }

    void load() {
        loaded = true;
        readLanguage();
        getData();
    }

    void readLanguage() {
        auto stored = platform::UserDefaults::standard().string("kLocalLanguage");
        sysLanguage = stored && !stored->empty() ? *stored : currentSysLanguage();
        languageColumn = columnForLanguage(sysLanguage);
    }

    void getData() {
        getLocalized();
        const double font = platform::UserDefaults::standard().doubleValue("kChatFont");
        chatFont = font > 0 ? font : kDefaultChatFont;
    }

    // The texts of the language column, key -> text (NULL reads as empty).
    // Without a readable database the map stays empty, so every lookup
    // shows its key as missing.
    void getLocalized() {
        localized.clear();
        auto db = openDB();
        if (!db) return;
        auto rs = db->executeQuery("select ios," + platform::Database::quoteIdentifier(languageColumn) +
                                   " from lang");
        while (rs->next()) localized[rs->stringForColumn(0)] = rs->stringForColumn(1);
        if (!rs.ok())
            ZPLOG_ERROR("constants: cannot read the {} texts of {}: {}", languageColumn, db->path(),
                        rs.errorMessage());
    }

    // The open database, reopened when the connection went bad; null (and
    // an error logged) when the file cannot be opened or read.
    std::shared_ptr<platform::Database> openDB() {
        if (database && database->goodConnection()) return database;
        if (database) database->close();
        database.reset();
        const std::string path = platform::AppInfo::resourcePath(kDatabaseName);
        auto opened = platform::Database::open(path, platform::OpenMode::ReadOnly);
        if (!opened) {
            ZPLOG_ERROR("constants: cannot open {}: {}", path, opened.error);
            return nullptr;
        }
        if (!opened.database->goodConnection()) {
            ZPLOG_ERROR("constants: {} is not a readable database: {}", path,
                        opened.database->lastErrorMessage());
            opened.database->close();
            return nullptr;
        }
        database = opened.database;
        return database;
    }
};

QV_ZPConstant& QV_ZPConstant::sharedConstant() {
    static QV_ZPConstant shared;
    return shared;
}

void QV_ZPConstant::resetForTesting() { sharedConstant().impl_ = std::make_unique<Impl>(); }

// Loaded on first use, by whichever call comes first.
QV_ZPConstant::QV_ZPConstant() : impl_(std::make_unique<Impl>()) {}

QV_ZPConstant::~QV_ZPConstant() = default;

QV_ZPConstant::Impl& QV_ZPConstant::ready() {
    if (!impl_->loaded) impl_->load();
    return *impl_;
}

std::string QV_ZPConstant::LocalizedWithStr(const std::string& key) {
    const auto& texts = ready().localized;
    auto it = texts.find(key);
    return it != texts.end() ? it->second : key + kMissingTextSuffix;
}

std::string QV_ZPConstant::sysLanguage() { return ready().sysLanguage; }

double QV_ZPConstant::chatFont() { return ready().chatFont; }

void QV_ZPConstant::setChatFont(double points) { ready().chatFont = points; }

std::string QV_ZPConstant::getCurCountryFieldName() { return ready().languageColumn; }

void QV_ZPConstant::resetlocalized() {
    Impl& state = ready();
    state.readLanguage();
    state.getData();
}
