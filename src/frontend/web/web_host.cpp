#include "frontend/web/web_host.h"

#include <emscripten.h>

#include "host/host_bridge.h"
#include "platform/core/log.h"
#include "platform/text/json_writer.h"

namespace sb::web {
namespace {

// clang-format off
EM_JS(void, jsVibrate, (int ms), {
    if (navigator.vibrate) navigator.vibrate(ms);
});
EM_JS(void, jsAnalytics, (const char* method, const char* argsJson), {
    console.info("analytics: " + UTF8ToString(method) + " " + UTF8ToString(argsJson));
});
EM_JS(int, jsOpenTab, (const char* url), {
    const w = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    return w === null ? 0 : 1;
});
EM_JS(int, jsSpeechAvailable, (), {
    return typeof speechSynthesis !== "undefined" && typeof SpeechSynthesisUtterance !== "undefined";
});
EM_JS(int, jsSpeak, (const char* text, const char* lang), {
    if (typeof speechSynthesis === "undefined") return 0;
    const code = UTF8ToString(lang).toLowerCase();
    const voices = speechSynthesis.getVoices();
    const voice = voices.find(v => v.lang.toLowerCase().split(/[-_]/)[0] === code);
    // A list of voices without one for the language: nothing is spoken. An empty list means
    // the browser has not said yet; it picks a voice by the language itself.
    if (voices.length > 0 && !voice) return 0;
    const u = new SpeechSynthesisUtterance(UTF8ToString(text));
    u.lang = code;
    if (voice) u.voice = voice;
    speechSynthesis.speak(u);
    return 1;
});
EM_JS(void, jsStopSpeaking, (), {
    if (typeof speechSynthesis !== "undefined") speechSynthesis.cancel();
});
// clang-format on

constexpr int kVibrateMs = 200;

std::string argsJson(const std::vector<std::string>& args) {
    JsonWriter w;
    w.BeginArray();
    for (const std::string& a : args) w.String(a);
    w.EndArray();
    return w.str();
}

}  // namespace

void WebHost::tellBrowser(const std::string& method, const std::vector<std::string>& args) {
    if (method == HostBridge::kVibrate) {
        jsVibrate(kVibrateMs);
    } else if (method == HostBridge::kEvent || method == HostBridge::kStackedEvent ||
               method == HostBridge::kLogLanguageChange) {
        jsAnalytics(method.c_str(), argsJson(args).c_str());
    }
}

void WebHost::Call(const std::string& method, const std::vector<std::string>& args) {
    tellBrowser(method, args);
    DesktopHost::Call(method, args);
}

bool WebHost::CallBool(const std::string& method, const std::vector<std::string>& args) {
    tellBrowser(method, args);
    return DesktopHost::CallBool(method, args);
}

void WebBrowser::OpenURL(const std::string& url) {
    if (!IsOpenable(url)) {
        Log::Write("Browser: refused to open " + url);
        return;
    }
    if (jsOpenTab(url.c_str()))
        Log::Write("Browser: opening " + url);
    else
        Log::Write("Browser: the page may not open a tab for " + url);
}

bool WebSpeech::Available() {
    return jsSpeechAvailable() != 0;
}

bool WebSpeech::Speak(const std::string& text, const std::string& languageCode) {
    return jsSpeak(text.c_str(), languageCode.c_str()) != 0;
}

void WebSpeech::Stop() {
    jsStopSpeaking();
}

}  // namespace sb::web
