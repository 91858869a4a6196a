#pragma once

// A small JSON reader for the fixture manifest: objects, arrays, strings
// (with the simple escapes), numbers, true, false and null. Enough for a file
// the tests trust; a malformed document yields std::nullopt.

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrine::test {

struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<JsonValue> array;
    std::map<std::string, JsonValue> object;

    // The member of an object, or null when absent.
    const JsonValue& operator[](const std::string& key) const {
        static const JsonValue null_value;
        auto it = object.find(key);
        return it == object.end() ? null_value : it->second;
    }
    bool is_null() const { return kind == Kind::null; }
};

class JsonParser {
public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    std::optional<JsonValue> parse() {
        JsonValue value;
        if (!parse_value(value)) return std::nullopt;
        skip_space();
        if (pos_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    void skip_space() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    bool take(char c) {
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool take_word(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    bool parse_string(std::string& out) {
        if (!take('"')) return false;
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) return false;
            c = text_[pos_++];
            switch (c) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    if (pos_ + 4 > text_.size()) return false;
                    const unsigned long code = std::strtoul(std::string(text_.substr(pos_, 4)).c_str(), nullptr, 16);
                    pos_ += 4;
                    if (code >= 0x80) return false;  // the manifest is plain ASCII
                    out += static_cast<char>(code);
                    break;
                }
                default: out += c; break;  // \" \\ \/
            }
        }
        return false;
    }

    bool parse_value(JsonValue& value) {
        skip_space();
        if (pos_ >= text_.size()) return false;
        const char c = text_[pos_];
        if (c == '{') {
            ++pos_;
            value.kind = JsonValue::Kind::object;
            if (take('}')) return true;
            do {
                std::string key;
                skip_space();
                if (!parse_string(key) || !take(':')) return false;
                if (!parse_value(value.object[key])) return false;
            } while (take(','));
            return take('}');
        }
        if (c == '[') {
            ++pos_;
            value.kind = JsonValue::Kind::array;
            if (take(']')) return true;
            do {
                value.array.emplace_back();
                if (!parse_value(value.array.back())) return false;
            } while (take(','));
            return take(']');
        }
        if (c == '"') {
            value.kind = JsonValue::Kind::string;
            return parse_string(value.string);
        }
        if (take_word("true")) {
            value.kind = JsonValue::Kind::boolean;
            value.boolean = true;
            return true;
        }
        if (take_word("false")) {
            value.kind = JsonValue::Kind::boolean;
            return true;
        }
        if (take_word("null")) return true;
        const std::string rest(text_.substr(pos_, 64));
        char* end = nullptr;
        value.number = std::strtod(rest.c_str(), &end);
        if (end == rest.c_str()) return false;
        value.kind = JsonValue::Kind::number;
        pos_ += static_cast<size_t>(end - rest.c_str());
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace tavrine::test
