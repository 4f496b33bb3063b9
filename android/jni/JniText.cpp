/*
 * Converts text between UTF-8 and Java strings and turns a pending Java exception into text.
 * newString() first tests whether the bytes suit NewStringUTF and otherwise decodes them to UTF-16
 * itself. takePendingException() reads the exception's description through utf8Of(). Exceptions
 * raised by the JNI calls made here are cleared, so the caller can go on using the environment.
 */
#include "JniText.h"

#include <string>

namespace jnitext {

namespace {

// NewStringUTF takes modified UTF-8: plain UTF-8 of up to three bytes per character. Other
// text (characters beyond U+FFFF, broken bytes from the network) goes through UTF-16.
bool isModifiedUtf8Safe(const unsigned char* s) {
    // The terminating zero is not a continuation byte, so a sequence cut short by the end of the
    // text fails a check before anything past it is read.
    while (*s) {
        const unsigned char c = *s;
        int extra = 0;
        if (c < 0x80) extra = 0;
        else if (c >= 0xC2 && c <= 0xDF) extra = 1;
        else if (c >= 0xE0 && c <= 0xEF) extra = 2;
        else return false;
        if (c == 0xE0 && (s[1] < 0xA0 || s[1] > 0xBF)) return false;  // overlong
        if (c == 0xED && (s[1] < 0x80 || s[1] > 0x9F)) return false;  // surrogate
        for (int i = 1; i <= extra; ++i)
            if ((s[i] & 0xC0) != 0x80) return false;
        s += 1 + extra;
    }
    return true;
}

std::u16string utf16FromUtf8(const unsigned char* s) {
    constexpr char16_t kReplacement = 0xFFFD;
    std::u16string out;
    while (*s) {
        const unsigned char c = *s;
        int extra;
        // min is the smallest code point that needs this length: C0 AF decodes to 2F, which is
        // below 80, and is rejected as overlong.
        char32_t cp, min;
        if (c < 0x80) { extra = 0; cp = c; min = 0; }
        else if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; min = 0x10000; }
        else { out.push_back(kReplacement); ++s; continue; }
        int i = 1;
        for (; i <= extra; ++i) {
            if ((s[i] & 0xC0) != 0x80) break;
            cp = (cp << 6) | (s[i] & 0x3F);
        }
        // With E3 81 41 the loop stops at i = 2: one U+FFFD is written, and 41 is then read as an
        // ordinary A.
        if (i <= extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            s += i;  // skip the broken sequence up to the first byte that does not continue it
            continue;
        }
        s += 1 + extra;
        if (cp >= 0x10000) {
            // U+1F600 leaves F600 here; its upper ten bits, 3D, give D83D and its lower ten bits,
            // 200, give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

}  // namespace

jstring newString(JNIEnv* env, const char* utf8) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    jstring s = nullptr;
    if (isModifiedUtf8Safe(bytes)) {
        s = env->NewStringUTF(reinterpret_cast<const char*>(bytes));
    } else {
        const std::u16string text = utf16FromUtf8(bytes);
        s = env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
    }
    if (!s && env->ExceptionCheck()) env->ExceptionClear();
    return s;
}

std::string utf8Of(JNIEnv* env, jstring s) {
    if (!s) return std::string();
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        return std::string();
    }
    // The copy is made before the release, after which chars is no longer valid.
    std::string out = chars;
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

std::string takePendingException(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    if (!thrown) return std::string();
    // Cleared before the calls below, which JNI forbids while an exception is pending; thrown
    // still refers to the object.
    env->ExceptionClear();
    // Stays the result when no description can be had, so the text is not empty after an exception
    // and callers can take an empty one to mean none.
    std::string text = "a Java exception";
    jclass cls = env->GetObjectClass(thrown);
    jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
    if (!toString) {
        if (env->ExceptionCheck()) env->ExceptionClear();
    } else {
        auto described = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (described) {
            const std::string s = utf8Of(env, described);
            if (!s.empty()) text = s;
        }
        if (described) env->DeleteLocalRef(described);
    }
    if (cls) env->DeleteLocalRef(cls);
    env->DeleteLocalRef(thrown);
    return text;
}

}  // namespace jnitext
