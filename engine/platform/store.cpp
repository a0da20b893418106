// The player-state store: typed keys in one JSON file, read safely, saved atomically.
#include "engine/platform/store.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <system_error>

#include "engine/platform/safe_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Accepts exactly one JSON object whose values are 32-bit integers or strings, and
// collects them. Anything else (nesting, other value types, out-of-range numbers)
// stops the parse, so a hostile file never builds a large or deep tree in memory.
class StoreSax {
public:
    // The parser calls these methods as it meets each token, and the first one to return false
    // ends the parse. Entries collected before that stay in `out`, so the caller must discard the
    // map when the parse fails. `out` is held by reference and must outlive this object.
    explicit StoreSax(std::map<std::string, Store::Value>& out) : out_(out) {}

    bool null() { return false; }
    bool boolean(bool) { return false; }
    bool number_integer(json::number_integer_t v) {
        // The range is checked on the wide value before the cast, which would otherwise change it
        // silently: -2147483648 is kept, -2147483649 refuses the whole file.
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return false;
        return put(Store::Value(static_cast<std::int32_t>(v)));
    }
    // The parser reports integers without a minus sign here, so only the upper bound needs a test:
    // 2147483647 passes, 2147483648 does not.
    bool number_unsigned(json::number_unsigned_t v) {
        if (v > static_cast<json::number_unsigned_t>(std::numeric_limits<std::int32_t>::max())) return false;
        return put(Store::Value(static_cast<std::int32_t>(v)));
    }
    bool number_float(json::number_float_t, const json::string_t&) { return false; }
    bool string(json::string_t& s) { return put(Store::Value(std::move(s))); }
    bool binary(json::binary_t&) { return false; }
    bool start_object(std::size_t) {
        // Only the outermost object is let in. An object as a value arrives while depth_ is 1 and
        // is refused, so depth_ is never more than 1.
        if (depth_ != 0) return false;
        depth_ = 1;
        // Set even for "{}", which is a valid store with no entries.
        sawObject_ = true;
        return true;
    }
    bool key(json::string_t& k) {
        key_ = std::move(k);
        haveKey_ = true;
        return true;
    }
    bool end_object() {
        depth_ = 0;
        return true;
    }
    bool start_array(std::size_t) { return false; }
    bool end_array() { return false; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool sawObject() const { return sawObject_; }

private:
    bool put(Store::Value v) {
        if (depth_ != 1 || !haveKey_) return false;  // a bare value at the top
        out_[key_] = std::move(v);                     // a repeated key: the last one wins
        // The key is used up, so each value needs a key() call of its own before it.
        haveKey_ = false;
        return true;
    }

    std::map<std::string, Store::Value>& out_;
    std::string key_;
    bool haveKey_ = false;
    int depth_ = 0;
    bool sawObject_ = false;
};

// Local time as year to second, for example 15 characters such as those of "YYYYmmdd-HHMMSS",
// which fit the buffer with room to spare.
std::string stampNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace

Store::Store() = default;

void Store::setLogger(Logger logger) { logger_ = std::move(logger); }

void Store::log(const std::string& line) const {
    if (logger_) {
        logger_(line);
    } else {
        std::cerr << "store: " << line << '\n';
    }
}

int Store::getInt(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    // get_if gives null when the key holds a string, and the read then falls through to 0.
    if (const auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
    return 0;
}

std::string Store::getString(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
    return {};
}

bool Store::has(const std::string& key) const { return values_.count(key) != 0; }

void Store::setInt(const std::string& key, int value) {
    Value v(static_cast<std::int32_t>(value));
    auto it = values_.find(key);
    // Writing the value already held leaves dirty_ alone and so causes no save. The comparison
    // includes the type: the number 5 over the string "5" is a change. An absent key is stored
    // even when the value is 0, after which has() is true.
    if (it != values_.end() && it->second == v) return;
    values_[key] = std::move(v);
    dirty_ = true;
}

void Store::setString(const std::string& key, const std::string& value) {
    Value v(value);
    auto it = values_.find(key);
    if (it != values_.end() && it->second == v) return;
    values_[key] = std::move(v);
    dirty_ = true;
}

nlohmann::json Store::toJson() const {
    json out = json::object();
    for (const auto& [key, value] : values_) {
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            out[key] = *i;
        } else {
            out[key] = std::get<std::string>(value);
        }
    }
    return out;
}

std::vector<std::string> Store::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& kv : values_) out.push_back(kv.first);
    return out;
}

namespace {
// The last argument makes the parse strict: text after the closing brace refuses the file. An
// exception on the way counts as a refusal too, so none reaches open().
bool parseStore(const std::string& text, std::map<std::string, Store::Value>& parsed) {
    StoreSax sax(parsed);
    bool ok = false;
    try {
        ok = json::sax_parse(text, &sax, json::input_format_t::json, true);
    } catch (...) {
        ok = false;
    }
    return ok && sax.sawObject();
}
}  // namespace

bool Store::load(const std::string& text) {
    // Parsed into a map of its own and moved over only on success, so a refused text leaves
    // values_ as it was. dirty_ is not touched, as loaded values need no saving.
    std::map<std::string, Value> parsed;
    if (!parseStore(text, parsed)) return false;
    values_ = std::move(parsed);
    return true;
}

// Only looks: nothing is moved aside or logged, and no store changes. `why` must not be null; it
// is written only when the result is false.
bool Store::readable(const std::filesystem::path& file, std::string* why) {
    std::error_code ec;
    std::uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        *why = "cannot be sized (" + ec.message() + ")";
        return false;
    }
    if (size > kMaxFileBytes) {
        *why = "is too large (" + std::to_string(size) + " bytes)";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::map<std::string, Value> parsed;
    if (!in || !parseStore(ss.str(), parsed)) {
        *why = "is not a valid player-state file";
        return false;
    }
    return true;
}

void Store::open(const std::filesystem::path& file) {
    // Whatever the store held before is dropped, unsaved changes included. The logger and the save
    // listener stay.
    values_.clear();
    dirty_ = false;
    lastSaveFailed_ = false;
    file_ = file;

    std::error_code ec;
    removeLeftoverSaves(file_.string(), 60);  // left over by saves that were cut short

    fs::file_status st = fs::status(file_, ec);
    if (ec || !fs::exists(st)) {
        // A missing file may show up as an error code or only as a status, depending on the
        // library. Both mean an empty store, as does a path whose parent is not a folder; other
        // errors, such as a denied permission, go to setAside().
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
            setAside("cannot be examined (" + ec.message() + ")");
        }
        return;  // no file yet: a fresh install
    }
    if (!fs::is_regular_file(st)) {
        setAside("is not a regular file");
        return;
    }
    std::uintmax_t size = fs::file_size(file_, ec);
    if (ec) {
        setAside("cannot be sized (" + ec.message() + ")");
        return;
    }
    if (size > kMaxFileBytes) {
        setAside("is too large (" + std::to_string(size) + " bytes)");
        return;
    }
    std::string text;
    {
        std::ifstream in(file_, std::ios::binary);
        if (!in) {
            setAside("cannot be opened for reading");
            return;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        if (in.bad()) {
            setAside("cannot be read");
            return;
        }
        text = std::move(ss).str();
    }
    // The size is tested again on what was really read, since the file may have grown after it was
    // measured.
    if (text.size() > kMaxFileBytes || !load(text)) {
        values_.clear();
        setAside("is not a valid player-state file");
    }
}

void Store::setAside(const std::string& reason) {
    values_.clear();
    std::error_code ec;
    const std::string stamp = stampNow();
    fs::path target;
    // The first try has no number, the next ones end in "-2", "-3" and so on up to "-999", so
    // several damaged files within one second get different names.
    for (int n = 1; n < 1000; ++n) {
        fs::path candidate = file_;
        candidate += ".damaged-" + stamp + (n > 1 ? "-" + std::to_string(n) : std::string());
        if (!fs::exists(candidate, ec)) {
            target = candidate;
            break;
        }
    }
    std::string outcome;
    if (target.empty()) {
        outcome = "it could not be kept aside (no free name)";
    } else {
        fs::rename(file_, target, ec);
        if (!ec) {
            outcome = "kept aside as " + target.filename().string();
        } else {
            outcome = "it could not be kept aside (" + ec.message() + ")";
        }
    }
    log("player-state file " + file_.string() + " " + reason + "; " + outcome + "; starting empty");
}

bool Store::writeFile(std::string& error) const {
    std::error_code ec;
    fs::path dir = file_.parent_path();
    // An error here is not reported on its own: without the folder saveFile() fails and fills
    // `error`. A bare file name has no parent and skips this.
    if (!dir.empty()) fs::create_directories(dir, ec);

    // Bytes that are not valid UTF-8 are written as the replacement character; the default handler
    // would throw in the middle of a save.
    const std::string data =
        toJson().dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    // Whole or not at all, and never through or over anything but a file of ours.
    return saveFile(file_.string(), data, &error);
}

void Store::flush() {
    if (file_.empty()) {
        dirty_ = false;
        return;
    }
    std::string error;
    if (writeFile(error)) {
        dirty_ = false;
        lastSaveFailed_ = false;
        // Called after the flags are cleared, so a value the listener sets marks the store dirty
        // again and is saved next time.
        if (saveListener_) saveListener_();
        return;
    }
    // Stay dirty so the next frame tries again, but report a run of failures once.
    dirty_ = true;
    // The flag falls back with the next successful save or open(), after which a new failure is
    // logged again.
    if (!lastSaveFailed_) log("saving failed: " + error);
    lastSaveFailed_ = true;
}

void Store::saveRefused(SaveRefusal why) {
    refusal_ = why;
    if (why != SaveRefusal::None) dirty_ = true;
}

void Store::saveLanded() { refusal_ = SaveRefusal::None; }

void Store::saveIfDirty() {
    if (dirty_) flush();
}

}  // namespace engine
