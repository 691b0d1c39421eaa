#include "story/story_state.h"

#include <charconv>
#include <cmath>

#include "platform/core/std_compat.h"
#include "platform/text/json_reader.h"
#include "platform/text/json_writer.h"

namespace sb {

StoryValue StoryValue::Number(double n) {
    StoryValue v;
    v.kind = Kind::Number;
    v.number = n;
    return v;
}

StoryValue StoryValue::Text(std::string s) {
    StoryValue v;
    v.kind = Kind::Text;
    v.text = std::move(s);
    return v;
}

StoryValue StoryValue::Bool(bool b) {
    StoryValue v;
    v.kind = Kind::Bool;
    v.flag = b;
    return v;
}

StoryValue StoryValue::List(std::vector<StoryValue> items) {
    StoryValue v;
    v.kind = Kind::List;
    v.list = std::move(items);
    return v;
}

namespace {

std::string printNumber(double n) {
    if (std::isnan(n)) return "NaN";
    if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
    if (n == 0) return "0";  // never "-0"
    char buf[64];
    auto [end, ec] = compat::to_chars(buf, buf + sizeof buf, n);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

// Saved values are typed strings ("n:2", "s:red", "b:1"), lists are arrays of them: the
// writer keeps every number exactly as printed, with no float formatting of its own.
void writeValue(JsonWriter& w, const StoryValue& v) {
    switch (v.kind) {
        case StoryValue::Kind::Number:
            w.String("n:" + printNumber(v.number));
            break;
        case StoryValue::Kind::Text:
            w.String("s:" + v.text);
            break;
        case StoryValue::Kind::Bool:
            w.String(v.flag ? "b:1" : "b:0");
            break;
        case StoryValue::Kind::List:
            w.BeginArray();
            for (const StoryValue& e : v.list) writeValue(w, e);
            w.EndArray();
            break;
    }
}

std::optional<StoryValue> readValue(const JsonValue& j, int depth) {
    if (j.IsArray()) {
        if (depth > 16) return std::nullopt;
        std::vector<StoryValue> items;
        for (JsonValue e : j.Elements()) {
            auto v = readValue(e, depth + 1);
            if (!v) return std::nullopt;
            items.push_back(std::move(*v));
        }
        return StoryValue::List(std::move(items));
    }
    if (!j.IsString()) return std::nullopt;
    const std::string s = j.Text();
    if (s.size() < 2 || s[1] != ':') return std::nullopt;
    const std::string body = s.substr(2);
    switch (s[0]) {
        case 's':
            return StoryValue::Text(body);
        case 'b':
            if (body != "0" && body != "1") return std::nullopt;
            return StoryValue::Bool(body == "1");
        case 'n': {
            if (body == "NaN") return StoryValue::Number(std::nan(""));
            if (body == "Infinity") return StoryValue::Number(HUGE_VAL);
            if (body == "-Infinity") return StoryValue::Number(-HUGE_VAL);
            double n = 0;
            auto [end, ec] = compat::from_chars(body.data(), body.data() + body.size(), n);
            if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
            return StoryValue::Number(n);
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

std::string StoryValue::Print() const {
    switch (kind) {
        case Kind::Number:
            return printNumber(number);
        case Kind::Text:
            return text;
        case Kind::Bool:
            return flag ? "true" : "false";
        case Kind::List: {
            std::string out;
            for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + list[i].Print();
            return out;
        }
    }
    return "";
}

bool StoryValue::Truthy() const {
    switch (kind) {
        case Kind::Number:
            return number != 0 && !std::isnan(number);
        case Kind::Text:
            return !text.empty();
        case Kind::Bool:
            return flag;
        case Kind::List:
            return true;
    }
    return false;
}

bool StoryValue::operator==(const StoryValue& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
        case Kind::Number:
            return number == o.number;
        case Kind::Text:
            return text == o.text;
        case Kind::Bool:
            return flag == o.flag;
        case Kind::List:
            return list == o.list;
    }
    return false;
}

const StoryValue* StoryState::Get(const std::string& name) const {
    auto it = variables.find(name);
    return it == variables.end() ? nullptr : &it->second;
}

void StoryState::Set(const std::string& name, StoryValue value) {
    variables[name] = std::move(value);
}

void StoryState::Visit(const std::string& passage) {
    ++visits[passage];
    history.push_back(passage);
    if (history.size() > kHistoryLimit)
        history.erase(history.begin(),
                      history.begin() + static_cast<long>(history.size() - kHistoryLimit));
}

int StoryState::Visits(const std::string& passage) const {
    auto it = visits.find(passage);
    return it == visits.end() ? 0 : it->second;
}

bool StoryState::operator==(const StoryState& o) const {
    return variables == o.variables && visits == o.visits && history == o.history;
}

std::string StoryState::ToText() const {
    JsonWriter w;
    w.BeginObject();
    w.Key("variables").BeginObject();
    for (const auto& [name, value] : variables) {
        w.Key(name);
        writeValue(w, value);
    }
    w.EndObject();
    w.Key("visits").BeginObject();
    for (const auto& [name, count] : visits) w.Key(name).Int(count);
    w.EndObject();
    w.Key("history").BeginArray();
    for (const std::string& p : history) w.String(p);
    w.EndArray();
    w.EndObject();
    return w.str();
}

std::optional<StoryState> StoryState::FromText(const std::string& text, std::string& error) {
    StoryState state;
    if (text.empty()) return state;
    JsonDocument doc = JsonDocument::Parse(text);
    if (!doc.ok() || !doc.Root().IsObject()) {
        error = "the story state is not a JSON object";
        return std::nullopt;
    }
    try {
        JsonValue root = doc.Root();
        if (root.Has("variables")) {
            if (!root["variables"].IsObject()) throw JsonError("variables is not an object");
            for (JsonMember m : root["variables"].Members()) {
                auto v = readValue(m.value, 0);
                if (!v) throw JsonError("variable '" + std::string(m.key) + "' is not a value");
                state.variables[std::string(m.key)] = std::move(*v);
            }
        }
        if (root.Has("visits")) {
            if (!root["visits"].IsObject()) throw JsonError("visits is not an object");
            for (JsonMember m : root["visits"].Members()) {
                if (!m.value.IsNumber() || m.value.Int() < 0)
                    throw JsonError("visits of '" + std::string(m.key) + "' is not a count");
                state.visits[std::string(m.key)] =
                    static_cast<int>(std::min<std::int64_t>(m.value.Int(), 1'000'000'000));
            }
        }
        if (root.Has("history")) {
            if (!root["history"].IsArray()) throw JsonError("history is not a list");
            for (JsonValue p : root["history"].Elements()) {
                if (!p.IsString()) throw JsonError("a history entry is not a name");
                state.history.push_back(p.Text());
            }
            if (state.history.size() > kHistoryLimit)
                state.history.erase(state.history.begin(),
                                    state.history.begin() +
                                        static_cast<long>(state.history.size() - kHistoryLimit));
        }
    } catch (const JsonError& e) {
        error = std::string("the story state is damaged: ") + e.what();
        return std::nullopt;
    }
    return state;
}

}  // namespace sb
