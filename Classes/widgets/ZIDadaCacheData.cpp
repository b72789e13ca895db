// The record of the image loader's cache table; the cache itself is in
// ZIDadaRequestCache.cpp.

#include "ZIDadaCacheData.h"

#include "Clock.h"
#include "ResultSet.h"
#include "TableSchema.h"

#include <charconv>
#include <cmath>

namespace zidada_record {

// The columns in declaration order; "cacheUrl" is the key.
constexpr platform::TableColumn kCacheDataColumns[] = {
    {"cacheType", "INTEGER"},
    {"cacheData", "TEXT"},
    {"cacheUrl", "TEXT PRIMARY KEY NOT NULL"},
    {"timestamp", "TEXT"},
};
constexpr platform::TableSchema kCacheDataTable{"ZIDadaCacheData", kCacheDataColumns};

} // namespace zidada_record

// Stamps a new record with the current time, cut to whole seconds by the setter.
ZIDadaCacheData::ZIDadaCacheData() { setTimestampSeconds(platform::wallNow()); }

// Takes a known time, so the clock isn't read.
ZIDadaCacheData::ZIDadaCacheData(int64_t timestampSeconds) : timestamp(std::to_string(timestampSeconds)) {}

// The whole text must be one integer that fits: "1700" gives 1700, while "1700.5", "12a" and an
// empty text give 0.
int64_t ZIDadaCacheData::timestampSeconds() const {
    int64_t value = 0;
    const char* begin = timestamp.data();
    const char* end = begin + timestamp.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end) return 0;
    return value;
}

// Cuts towards zero, so 12.9 is stored as "12", a form timestampSeconds() can read back.
void ZIDadaCacheData::setTimestampSeconds(double seconds) {
    timestamp = std::to_string(static_cast<long long>(std::trunc(seconds)));
}

const platform::TableSchema& ZIDadaCacheData::schema() { return zidada_record::kCacheDataTable; }

// The names must match kCacheDataColumns. The timestamp text is copied as it stands and parsed
// only when timestampSeconds() is asked.
ZIDadaCacheData ZIDadaCacheData::fromRs(const platform::ResultSet& rs) {
    ZIDadaCacheData record(0);
    record.cacheType = rs.intForColumn("cacheType");
    record.cacheData = rs.stringForColumn("cacheData");
    record.cacheUrl = rs.stringForColumn("cacheUrl");
    record.timestamp = rs.stringForColumn("timestamp");
    return record;
}
