// zpchat_reference_tables OUTPUT.sql --iso-codes DIR --locale DIR --cldr DIR --emoji-test FILE
//                         --emoji-pictures FILE --locations FILE --locations-zh FILE
//
// Writes the rows of the constants database's reference tables as SQL
// (INSERT statements; the tables themselves are made by
// Resources/constants/reference_tables.sql), from Debian data packages:
//   tb_areas     countries and their first-level subdivisions (iso-codes),
//                and the cities under them (libgweather-4-common's
//                Locations.xml and its Chinese catalogue)
//   SMS_country  each country with its dialling code (libphonenumber)
//   emoji        the emoji list with English and Chinese names
//                (unicode-data, unicode-cldr-core), each with its picture:
//                only the emoji listed in the --emoji-pictures file that
//                zpchat_emoji_images wrote after drawing them
// The file is written atomically, and only when every source was read.

#include "AreaTables.h"
#include "CityTables.h"
#include "EmojiTable.h"

#include "FileSystem.h"
#include "TextUtf8.h"

#include <phonenumbers/phonenumberutil.h>

#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// A text as an SQL literal; refuses what cannot be one.
std::string literal(const std::string& text) {
    if (text.find('\0') != std::string::npos || !platform::isValidUtf8(text))
        throw std::runtime_error("not a text that can be stored: " + platform::sanitizedUtf8(text));
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

void writeAreas(std::ostream& sql, const std::vector<Area>& areas) {
    sql << "\n-- tb_areas: " << areas.size() << " countries, first-level subdivisions and cities.\n";
    for (const auto& a : areas)
        sql << "INSERT INTO tb_areas (id, type, parent_Id, name, zh, big5, malay, th, en) VALUES (" << a.id << ", "
            << a.type << ", " << a.parentId << ", " << literal(a.names.zh) << ", " << literal(a.names.zh) << ", "
            << literal(a.names.big5) << ", " << literal(a.names.malay) << ", " << literal(a.names.th) << ", "
            << literal(a.names.en) << ");\n";
}

// Every country that has a dialling code of its own or a shared one
// (+1, +7, +44 ...); territories without telephone service are left out.
void writePhoneCodes(std::ostream& sql, const std::vector<Area>& areas) {
    const auto* phone = i18n::phonenumbers::PhoneNumberUtil::GetInstance();
    std::ostringstream rows;
    int count = 0;
    for (const auto& a : areas) {
        if (a.type != 1) continue;
        const int prefix = phone->GetCountryCodeForRegion(a.code);
        if (prefix <= 0) continue;
        ++count;
        rows << "INSERT INTO SMS_country (id, zh, en, big5, prefix, price) VALUES (" << a.id << ", "
             << literal(a.names.zh) << ", " << literal(a.names.en) << ", " << literal(a.names.big5) << ", " << prefix
             << ", 0);\n";
    }
    if (count == 0) throw std::runtime_error("libphonenumber knows no dialling code of any country");
    sql << "\n-- SMS_country: " << count << " countries with a dialling code.\n" << rows.str();
}

void writeEmoji(std::ostream& sql, const EmojiList& list) {
    sql << "\n-- emoji: " << list.rows.size() << " emoji; " << list.leftOut.size()
        << " left out for want of a name in both languages, " << list.undrawable.size()
        << " because the emoji font cannot draw them.\n";
    for (const auto& e : list.rows)
        sql << "INSERT INTO emoji (filename, english, chinese, sort) VALUES (" << literal(e.filename) << ", "
            << literal(e.english) << ", " << literal(e.chinese) << ", " << e.sort << ");\n";
}

int usage(const char* program) {
    std::cerr << "usage: " << program
              << " OUTPUT.sql --iso-codes DIR --locale DIR --cldr DIR --emoji-test FILE --emoji-pictures FILE"
                 " --locations FILE --locations-zh FILE\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage(argv[0]);
    const std::string output = argv[1];
    std::map<std::string, std::string> options;
    for (int i = 2; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
    for (const char* required :
         {"--iso-codes", "--locale", "--cldr", "--emoji-test", "--emoji-pictures", "--locations", "--locations-zh"})
        if (!options.count(required) || (argc - 2) % 2 != 0) return usage(argv[0]);

    try {
        const auto areas = readAreas({options["--iso-codes"], options["--locale"]});
        const auto cities = readCities(areas, {options["--locations"], options["--locations-zh"]});
        auto emoji = readEmoji({options["--emoji-test"], options["--cldr"]});
        keepEmojiWithPictures(emoji, readEmojiPictureList(options["--emoji-pictures"]));
        if (emoji.rows.empty()) throw std::runtime_error("no emoji has a picture (" + options["--emoji-pictures"] + ")");
        if (!emoji.undrawable.empty())
            std::cerr << "reference tables: " << emoji.undrawable.size()
                      << " emoji left out of the emoji table: the emoji font cannot draw them\n";
        std::ostringstream sql;
        sql << "-- Generated at build time by tools/reference_tables from Debian's iso-codes,\n"
               "-- libgweather-4-common, libphonenumber, unicode-data and unicode-cldr-core. Do not edit.\n";
        std::vector<Area> allAreas = areas;
        allAreas.insert(allAreas.end(), cities.begin(), cities.end());
        writeAreas(sql, allAreas);
        writePhoneCodes(sql, areas);
        writeEmoji(sql, emoji);
        if (!platform::FileSystem::writeAtomically(output, sql.str())) {
            std::cerr << output << ": cannot write\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "reference tables: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
