// The player-state store: typed keys in one JSON file, read safely, saved atomically.
#include "engine/base/store.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <system_error>

#include "engine/base/safe_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Accepts exactly one JSON object and collects its values that are 32-bit integers or strings.
// A value of any other kind (a number past the int range, a fraction, true, false, null, a list,
// an object) drops its key alone and is counted; what it holds is skipped without being built, so
// a hostile file never builds a large or deep tree in memory. Anything but one object at the top
// stops the parse.
class StoreSax {
public:
    explicit StoreSax(std::map<std::string, Store::Value>& out) : out_(out) {}

    bool null() { return fallBack(); }
    bool boolean(bool) { return fallBack(); }
    bool number_integer(json::number_integer_t v) {
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return fallBack();
        return put(Store::Value(static_cast<std::int32_t>(v)));
    }
    bool number_unsigned(json::number_unsigned_t v) {
        if (v > static_cast<json::number_unsigned_t>(std::numeric_limits<std::int32_t>::max())) return fallBack();
        return put(Store::Value(static_cast<std::int32_t>(v)));
    }
    bool number_float(json::number_float_t, const json::string_t&) { return fallBack(); }
    bool string(json::string_t& s) { return put(Store::Value(std::move(s))); }
    bool binary(json::binary_t&) { return fallBack(); }
    bool start_object(std::size_t) {
        if (depth_ == 0) {
            if (sawObject_) return false;
            depth_ = 1;
            sawObject_ = true;
            return true;
        }
        return startNested();
    }
    bool key(json::string_t& k) {
        if (depth_ == 1) {
            key_ = std::move(k);
            haveKey_ = true;
        }
        return true;
    }
    bool end_object() {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) { return depth_ == 0 ? false : startNested(); }
    bool end_array() {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool sawObject() const { return sawObject_; }
    // The keys whose values fell back, in file order.
    const std::vector<std::string>& fellBack() const { return fellBack_; }

private:
    bool put(Store::Value v) {
        if (depth_ > 1) return true;                  // inside a value being skipped
        if (depth_ != 1 || !haveKey_) return false;  // a bare value at the top
        out_[key_] = std::move(v);                     // a repeated key: the last one wins
        haveKey_ = false;
        return true;
    }
    bool fallBack() {
        if (depth_ > 1) return true;
        if (depth_ != 1 || !haveKey_) return false;
        out_.erase(key_);  // also an earlier value of a repeated key: the last one wins
        fellBack_.push_back(key_);
        haveKey_ = false;
        return true;
    }
    bool startNested() {
        if (depth_ == 1 && !fallBack()) return false;
        ++depth_;
        return true;
    }

    std::map<std::string, Store::Value>& out_;
    std::string key_;
    bool haveKey_ = false;
    int depth_ = 0;
    bool sawObject_ = false;
    std::vector<std::string> fellBack_;
};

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
// False when `text` is not one JSON object; `fellBack` gets the keys whose values were dropped.
bool parseStore(const std::string& text, std::map<std::string, Store::Value>& parsed,
                std::vector<std::string>* fellBack = nullptr) {
    StoreSax sax(parsed);
    bool ok = false;
    try {
        ok = json::sax_parse(text, &sax, json::input_format_t::json, true);
    } catch (...) {
        ok = false;
    }
    if (fellBack) *fellBack = sax.fellBack();
    return ok && sax.sawObject();
}
}  // namespace

bool Store::load(const std::string& text) {
    std::map<std::string, Value> parsed;
    std::vector<std::string> fellBack;
    if (!parseStore(text, parsed, &fellBack)) return false;
    values_ = std::move(parsed);
    if (!fellBack.empty()) {
        std::string names;
        for (const std::string& k : fellBack) names += (names.empty() ? "\"" : ", \"") + k + "\"";
        keepCopyAside("holds values that are no integer or text (" + names + "); those keys read as absent");
    }
    return true;
}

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
    std::vector<std::string> fellBack;
    if (!in || !parseStore(ss.str(), parsed, &fellBack)) {
        *why = "is not a valid player-state file";
        return false;
    }
    if (!fellBack.empty()) {
        *why = "holds a value that is no integer or text (\"" + fellBack.front() + "\")";
        return false;
    }
    return true;
}

void Store::open(const std::filesystem::path& file) {
    values_.clear();
    dirty_ = false;
    refusal_ = SaveRefusal::None;
    refusedByPlatform_ = false;
    file_ = file;

    std::error_code ec;
    removeLeftoverSaves(file_.string(), 60);  // left over by saves that were cut short

    fs::file_status st = fs::status(file_, ec);
    if (ec || !fs::exists(st)) {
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
    if (text.size() > kMaxFileBytes || !load(text)) {
        values_.clear();
        setAside("is not a valid player-state file");
    }
}

namespace {
// "<file>.damaged-<stamp>", or with "-2", "-3"... when taken; empty when none is free.
fs::path asideName(const fs::path& file) {
    std::error_code ec;
    const std::string stamp = stampNow();
    for (int n = 1; n < 1000; ++n) {
        fs::path candidate = file;
        candidate += ".damaged-" + stamp + (n > 1 ? "-" + std::to_string(n) : std::string());
        if (!fs::exists(candidate, ec)) return candidate;
    }
    return {};
}
}  // namespace

void Store::keepCopyAside(const std::string& reason) {
    const fs::path target = asideName(file_);
    std::string outcome;
    std::string data, error;
    if (target.empty()) {
        outcome = "it could not be copied aside (no free name)";
    } else if (!readRegularFile(file_.string(), kMaxFileBytes, &data, &error) ||
               !saveFile(target.string(), data, &error)) {
        outcome = "it could not be copied aside (" + error + ")";
    } else {
        outcome = "copied aside as " + target.filename().string();
        // The next save writes the readable keys back without the damage: copied once only.
        dirty_ = true;
    }
    log("player-state file " + file_.string() + " " + reason + "; " + outcome + "; the other keys are kept");
}

void Store::setAside(const std::string& reason) {
    values_.clear();
    std::error_code ec;
    const fs::path target = asideName(file_);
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

bool Store::writeFile(std::string& error, int& errorCode) const {
    std::error_code ec;
    fs::path dir = file_.parent_path();
    if (!dir.empty()) fs::create_directories(dir, ec);

    const std::string data =
        toJson().dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    if (writer_) return writer_(file_, data, &error, &errorCode);
    // Whole or not at all, and never through or over anything but a file of ours.
    return saveFile(file_.string(), data, &error, {}, &errorCode);
}

SaveRefusal Store::refusalFor(int errorCode) {
    switch (errorCode) {
        case ENOSPC:
#if defined(EDQUOT)
        case EDQUOT:
#endif
            return SaveRefusal::StorageFull;
        default: return SaveRefusal::Failed;
    }
}

void Store::refuse(SaveRefusal why, bool byPlatform) {
    if (why == SaveRefusal::None) why = SaveRefusal::Failed;
    dirty_ = true;
    refusal_ = why;
    if (byPlatform) refusedByPlatform_ = true;
    lastTry_ = now_;
}

void Store::flush() {
    if (file_.empty()) {
        dirty_ = false;
        return;
    }
    std::string error;
    int errorCode = 0;
    lastTry_ = now_;
    if (writeFile(error, errorCode)) {
        dirty_ = false;
        // A refusal of the platform's stands until the platform says a save landed.
        if (!refusedByPlatform_) refusal_ = SaveRefusal::None;
        if (saveListener_) saveListener_();
        return;
    }
    // Stay dirty so that it is tried again, but report a run of failures once.
    if (refusal_ == SaveRefusal::None) log("saving failed: " + error);
    refuse(refusalFor(errorCode), false);
}

void Store::saveIfDirty() {
    if (dirty_) flush();
}

void Store::saveIfDirty(double now) {
    now_ = now;
    if (!dirty_) return;
    if (refusal_ != SaveRefusal::None && now - lastTry_ < kRetrySeconds) return;
    flush();
}

void Store::saveRefused(SaveRefusal why) {
    if (refusal_ == SaveRefusal::None) log("the platform refused the save");
    refuse(why, true);
}

void Store::saveLanded() {
    refusal_ = SaveRefusal::None;
    refusedByPlatform_ = false;
}

SaveRefusal Store::refusal() const { return refusal_; }

}  // namespace engine
