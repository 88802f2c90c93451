/*
 * Keeps the setup values in two forms and converts between them. The window's fields hold typed
 * text in the regional decimal form and choices as positions. The settings file holds numbers with
 * a point and choices as position digits. The settingFields table ties each settings key to its
 * section, its SetupFields member, its caption and its range check, and its order gives the index
 * that settingKeys, settingText, takeSettingText and the which vector of writeSettings share.
 * setByKey and setupRefusal check typed values before they reach a field, loadSettings reads a
 * whole file into the fields and counter, and writeSettings writes chosen fields back with the
 * FILEDATE counter placed before PERIOD.
 */
#include "app/settings.h"

#include <array>

#include "core/error.h"
#include "core/inifile.h"
#include "core/numparse.h"
#include "core/regional.h"

namespace app {

namespace {

constexpr std::array<const char*, 2> kFlexiChoice{"YES", "NO"};
constexpr std::array<const char*, 2> kTwoShiftChoice{"2", "3"};
constexpr std::array<const char*, 3> kThreeShiftChoice{"4", "5", "6"};

// Finds the entry's position by exact, case-sensitive text; otherwise throws naming every entry,
// e.g. "'MAYBE' is not an entry of FLEXI (YES, NO)".
template <std::size_t N>
int choicePosition(const std::array<const char*, N>& choice, std::string_view key, std::string_view text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (text == choice[i])
            return static_cast<int>(i);
    std::string entries;
    for (std::size_t i = 0; i < N; ++i)
        entries += (i == 0 ? "" : ", ") + std::string(choice[i]);
    throw core::Error("'" + std::string(text) + "' is not an entry of " + std::string(key) + " (" + entries + ")");
}

/// A position read from the file that lies outside its choice reads as the first entry.
int validPosition(int position, int size) { return position >= 0 && position < size ? position : 0; }

/// The text with its first `from` replaced by `to`.
std::string swapSeparator(const std::string& text, const std::string& from, const std::string& to)
{
    // Only the first occurrence is swapped, and a text without it comes back unchanged: "1,5" with
    // "," to "." gives "1.5".
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        return text;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

} // namespace

namespace {

/// What a typed setup value must be.
struct Check {
    // None marks a field without a range rule (the choices); Whole parses a 32-bit integer and
    // Number a real in the regional or point form, and either must then lie within min..max
    // inclusive.
    enum class Kind { None, Number, Whole } kind = Kind::None;
    double min = 0;
    double max = 0;
    const char* what = ""; ///< "a number of minutes", "a whole number", ...
    // When set, a blank or all-space text passes without being parsed; otherwise the text must
    // parse.
    bool emptyAllowed = false;
};

constexpr Check kMinutes{Check::Kind::Number, 0, 24 * 60, "a number of minutes"};
constexpr Check kMarginMinutes{Check::Kind::Number, 0, 24 * 60, "a number of minutes", true};
constexpr Check kHours{Check::Kind::Number, 0, 24, "a number of hours"};
constexpr Check kLatitude{Check::Kind::Number, -90, 90, "a latitude"};
constexpr Check kLongitude{Check::Kind::Number, -180, 180, "a longitude"};
// Half the earth's circumference: no two places on it lie farther apart.
constexpr Check kMetres{Check::Kind::Number, 0, 20'037'509, "a number of metres", true};
// The highest number has no next one: a posting of it is refused.
constexpr Check kPeriodNumber{Check::Kind::Whole, 1, 2147483646, "a whole number"};
// Kind None, so setupRefusal refuses nothing for the choices that use it.
constexpr Check kChoice{};

/// A field of the settings file: a text kept as typed (numbers with a point), or a choice
/// kept as its position; the Setup page's caption and what a typed value must be.
struct SettingField {
    SettingKey place;
    // Exactly one of text and position is set: text for a typed field, or position for a choice,
    // together with choiceSize, the bound that validPosition keeps a read position within.
    std::string SetupFields::*text = nullptr;
    int SetupFields::*position = nullptr;
    int choiceSize = 0;
    const char* caption = "";
    Check check;
};

const std::vector<SettingField>& settingFields()
{
    using S = SetupFields;
    // This order is the file's order and the index every function below shares; PERIOD comes last
    // so writeSettings can put the counter just before it. The two shift choices use their key as
    // caption.
    static const std::vector<SettingField> fields{
        {{"LUNCH", "MINUTES_BREAK"}, &S::minutesBreak, nullptr, 0, kCaptionMinutesBreak, kMinutes},
        {{"LUNCH", "MIN_HOURS"}, &S::minHours, nullptr, 0, kCaptionMinHours, kHours},
        {{"OVERTIME", "SPELING"}, &S::speling, nullptr, 0, kCaptionSpeling, kMinutes},
        {{"OVERTIME", "VROEG"}, &S::vroeg, nullptr, 0, kCaptionVroeg, kHours},
        {{"OVERTIME", "LAAT"}, &S::laat, nullptr, 0, kCaptionLaat, kHours},
        {{"OVERTIME", "EARLY_MINUTES"}, &S::earlyMinutes, nullptr, 0, kCaptionEarlyMinutes, kMarginMinutes},
        {{"OVERTIME", "LATE_MINUTES"}, &S::lateMinutes, nullptr, 0, kCaptionLateMinutes, kMarginMinutes},
        {{"FLEXITIME", "FLEXI"}, nullptr, &S::flexi, 2, kCaptionFlexi, kChoice},
        {{"LOCATION", "LATITUDE"}, &S::latitude, nullptr, 0, kCaptionLatitude, kLatitude},
        {{"LOCATION", "LONGITUDE"}, &S::longitude, nullptr, 0, kCaptionLongitude, kLongitude},
        {{"LOCATION", "MAX_DISTANCE"}, &S::maxDistance, nullptr, 0, kCaptionMaxDistance, kMetres},
        {{"STARTINGSHIFT", "TWO_SHIFT_DAY"}, nullptr, &S::twoShiftDay, 2, "TWO_SHIFT_DAY", kChoice},
        {{"STARTINGSHIFT", "THREE_SHIFT_DAY"}, nullptr, &S::threeShiftDay, 3, "THREE_SHIFT_DAY", kChoice},
        {{"PERIOD", "NUMBER"}, &S::number, nullptr, 0, kCaptionNumber, kPeriodNumber},
    };
    return fields;
}

// Matches on the key alone, not the section, so keys must stay unique across sections; an unknown
// key gives null.
const SettingField* fieldOf(std::string_view key)
{
    for (const SettingField& f : settingFields())
        if (key == f.place.key)
            return &f;
    return nullptr;
}

/// The caption as a sentence starts with it: without the colon or question mark at its end.
std::string captionInSentence(const char* caption)
{
    // Strips trailing spaces, colons and question marks: "LONGITUDE :" becomes "LONGITUDE", while
    // "...for Paid Shift Work. :" keeps its full stop.
    std::string c(caption);
    while (!c.empty() && (c.back() == ' ' || c.back() == ':' || c.back() == '?'))
        c.pop_back();
    return c;
}

/// A number as the refusal names its bounds: "0", "1440", "-90", "2147483646".
std::string boundText(double v) { return std::to_string(static_cast<long long>(v)); }

/// NUMBER is a whole number, not a setup measure: it is kept as it stands.
bool isMeasure(const SettingField& f) { return f.text != nullptr && f.text != &SetupFields::number; }

} // namespace

// Under a decimal point nothing changes. Under another separator, only a text that parses as a
// regional number has its first separator replaced, so "-33,866" becomes "-33.866" under a comma
// while "abc" is kept as typed.
std::string numberInFileForm(const std::string& text, const core::Regional& regional)
{
    const std::string& separator = regional.decimalSeparator();
    double v = 0;
    if (separator == "." || !core::tryParseReal(text, regional, v))
        return text; // already with a point, or no number: kept as typed
    return swapSeparator(text, separator, ".");
}

std::string numberInFieldForm(const std::string& text, const core::Regional& regional)
{
    const std::string& separator = regional.decimalSeparator();
    double v = 0;
    // Converts only a text that does not read as a regional number but does read with a point:
    // "-33.866" becomes "-33,866" under a comma, while "-33,866" or "abc" stay as they are.
    if (separator == "." || core::tryParseReal(text, regional, v) || !core::tryParseRealPoint(text, v))
        return text;
    return swapSeparator(text, ".", separator);
}

// validPosition turns a stored position outside the choice into 0, so an out-of-range FLEXI reads
// as "YES".
std::string SetupFields::flexiText() const { return kFlexiChoice[static_cast<std::size_t>(validPosition(flexi, 2))]; }

// Positions map onto consecutive shift numbers: twoShiftDay 1 gives 3, and threeShiftDay 2 in the
// function below gives 6.
int SetupFields::startingTwoShift() const { return 2 + validPosition(twoShiftDay, 2); }

int SetupFields::startingThreeShift() const { return 4 + validPosition(threeShiftDay, 3); }

std::optional<std::string> setupRefusal(std::string_view key, std::string_view text, const core::Regional& regional)
{
    const SettingField* f = fieldOf(key);
    // Unknown keys and choices have no rule here and are never refused; choice texts are checked
    // by setByKey through choicePosition instead.
    if (f == nullptr || f->check.kind == Check::Kind::None)
        return std::nullopt;
    const Check& c = f->check;
    const std::string t(text);
    // A blank text passes only for EARLY_MINUTES, LATE_MINUTES and MAX_DISTANCE, the checks with
    // emptyAllowed.
    if (t.find_first_not_of(" ") == std::string::npos && c.emptyAllowed)
        return std::nullopt;
    bool ok = false;
    if (c.kind == Check::Kind::Whole) {
        std::int32_t n = 0;
        // The text must parse into 32 bits and then lie in 1..2147483646, so 0 and 2147483647 are
        // both refused.
        ok = core::tryParseInt(t, n) && n >= c.min && n <= c.max;
    } else {
        double v = 0;
        ok = core::tryParseRealOrPoint(t, regional, v) && v >= c.min && v <= c.max;
    }
    if (ok)
        return std::nullopt;
    // Example: MINUTES_BREAK "abc" gives "Lunch and Tea breaks in MINUTES to be deducted: 'abc' is
    // not a number of minutes from 0 to 1440."
    return captionInSentence(f->caption) + ": '" + t + "' is not " + c.what + " from " + boundText(c.min) + " to "
           + boundText(c.max) + ".";
}

const char* setupCaption(std::string_view key)
{
    const SettingField* f = fieldOf(key);
    return f == nullptr ? nullptr : f->caption;
}

std::string* SetupFields::textField(std::string_view key)
{
    const SettingField* f = fieldOf(key);
    return f == nullptr || f->text == nullptr ? nullptr : &(this->*(f->text));
}

bool SetupFields::setByKey(std::string_view key, std::string_view value, const core::Regional& regional)
{
    // The refusal is checked before any assignment, and choicePosition throws before its own
    // assignment, so a refused value leaves the field unchanged. Typed values are stored as given,
    // not turned into file form. An unknown key passes this check and returns false at the end.
    if (const auto refusal = setupRefusal(key, value, regional))
        throw core::Error(*refusal);
    const std::string v(value);
    if (key == "MINUTES_BREAK")
        minutesBreak = v;
    else if (key == "MIN_HOURS")
        minHours = v;
    else if (key == "SPELING")
        speling = v;
    else if (key == "VROEG")
        vroeg = v;
    else if (key == "LAAT")
        laat = v;
    else if (key == "EARLY_MINUTES")
        earlyMinutes = v;
    else if (key == "LATE_MINUTES")
        lateMinutes = v;
    else if (key == "FLEXI")
        flexi = choicePosition(kFlexiChoice, key, value);
    else if (key == "LATITUDE")
        latitude = v;
    else if (key == "LONGITUDE")
        longitude = v;
    else if (key == "MAX_DISTANCE")
        maxDistance = v;
    else if (key == "TWO_SHIFT_DAY")
        twoShiftDay = choicePosition(kTwoShiftChoice, key, value);
    else if (key == "THREE_SHIFT_DAY")
        threeShiftDay = choicePosition(kThreeShiftChoice, key, value);
    else if (key == "NUMBER")
        number = v;
    else
        return false;
    return true;
}

const std::vector<SettingKey>& settingKeys()
{
    // Built once, on first use, from the table's places in the table's order.
    static const std::vector<SettingKey> keys = [] {
        std::vector<SettingKey> k;
        for (const SettingField& f : settingFields())
            k.push_back(f.place);
        return k;
    }();
    return keys;
}

std::string settingText(const SetupFields& fields, std::size_t index, const core::Regional& regional)
{
    // at() throws std::out_of_range for an index beyond the table. A choice is written as its
    // position digits, e.g. "1" for "NO"; NUMBER is written as it stands and measures get a point.
    const SettingField& f = settingFields().at(index);
    if (f.position != nullptr)
        return std::to_string(fields.*f.position);
    return isMeasure(f) ? numberInFileForm(fields.*f.text, regional) : fields.*f.text;
}

void takeSettingText(SetupFields& fields, std::size_t index, const std::optional<std::string>& text,
                     const core::Regional& regional)
{
    const SettingField& f = settingFields().at(index);
    // A fresh SetupFields supplies the default for a missing entry.
    const SetupFields defaults;
    if (f.position != nullptr) {
        int position = defaults.*f.position;
        // A present entry goes through IniFile::integerOf with the default passed as the fallback;
        // the result is then clamped to the choice, so "7" for FLEXI reads as position 0.
        if (text)
            position = core::IniFile::integerOf(*text, position);
        fields.*f.position = validPosition(position, f.choiceSize);
        return;
    }
    // A missing entry takes the default, while a present one, even empty, is taken as written;
    // measures are then turned into the regional field form.
    const std::string& t = text ? *text : defaults.*f.text;
    fields.*f.text = isMeasure(f) ? numberInFieldForm(t, regional) : t;
}

namespace {

// Tells a missing key (nullopt) from a key present with an empty value, which takeSettingText
// treats differently.
std::optional<std::string> entryOf(const core::IniFile& ini, const SettingKey& k)
{
    if (!ini.hasKey(k.section, k.key))
        return std::nullopt;
    return ini.readString(k.section, k.key, "");
}

} // namespace

FileCounter counterOf(const core::IniFile& ini)
{
    FileCounter counter;
    // Each part falls back on its own, so a file with only YEAR still yields a date; a combination
    // that is no real date, such as 2023-02-30, gives 2019-09-09 as a whole.
    const int year = ini.readInteger("FILEDATE", "YEAR", 2019);
    const int month = ini.readInteger("FILEDATE", "MONTH", 9);
    const int day = ini.readInteger("FILEDATE", "DAY", 9);
    // A date that does not exist (edited by hand) reads as the default day.
    counter.filedate =
        core::isValidDate(year, month, day) ? core::encodeDate(year, month, day) : core::encodeDate(2019, 9, 9);
    counter.teller = ini.readInteger("FILEDATE", "TELLER", 1);
    return counter;
}

bool hasCounter(const core::IniFile& ini)
{
    // All four entries must be present; if any one is missing the result is false, even though
    // counterOf would fill it from a default.
    for (const char* key : {"YEAR", "MONTH", "DAY", "TELLER"})
        if (!ini.hasKey("FILEDATE", key))
            return false;
    return true;
}

void writeCounter(core::IniFile& ini, const FileCounter& counter)
{
    // Splits the stored date into the three parts that counterOf reads back.
    const core::Ymd ymd = core::decodeDate(counter.filedate);
    ini.writeInteger("FILEDATE", "YEAR", ymd.year);
    ini.writeInteger("FILEDATE", "MONTH", ymd.month);
    ini.writeInteger("FILEDATE", "DAY", ymd.day);
    ini.writeInteger("FILEDATE", "TELLER", counter.teller);
}

void loadSettings(const core::IniFile& ini, SetupFields& f, FileCounter& counter, const core::Regional& regional)
{
    const std::vector<SettingKey>& keys = settingKeys();
    // Each field is taken by its index, with missing entries giving defaults; the counter is read
    // last.
    for (std::size_t i = 0; i < keys.size(); ++i)
        takeSettingText(f, i, entryOf(ini, keys[i]), regional);
    counter = counterOf(ini);
}

void writeSettings(core::IniFile& ini, const SetupFields& f, const std::vector<bool>& which, const FileCounter* counter,
                   const core::Regional& regional)
{
    const std::vector<SettingKey>& keys = settingKeys();
    // A null counter counts as already written, so FILEDATE is left untouched.
    bool counterWritten = counter == nullptr;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The file counter's section comes before the period's.
        if (!counterWritten && std::string_view(keys[i].section) == "PERIOD") {
            writeCounter(ini, *counter);
            counterWritten = true;
        }
        // A which shorter than the key list leaves the remaining fields unwritten; the counter is
        // written whatever which holds.
        if (i < which.size() && which[i])
            ini.writeString(keys[i].section, keys[i].key, settingText(f, i, regional));
    }
    if (!counterWritten)
        writeCounter(ini, *counter);
}

} // namespace app
