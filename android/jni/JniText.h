// Text across JNI: Java strings made from any UTF-8 the game or the network hands over, and
// the one-line description of a Java exception that a call left pending.
#pragma once
#include <jni.h>

#include <string>

namespace jnitext {

/// A new local Java string with the text of `utf8` (null reads as empty). Text that is not
/// modified UTF-8 (characters beyond U+FFFF, broken bytes) goes through UTF-16, broken bytes
/// becoming U+FFFD. Null when the VM cannot make it; the exception it raised is cleared.
jstring newString(JNIEnv* env, const char* utf8);

/// Clears a pending exception and returns its text ("java.lang.Foo: message"); empty when
/// none was pending. Every step is checked, so it leaves nothing pending either way.
std::string takePendingException(JNIEnv* env);

/// The UTF-8 of a Java string (empty for null or when the VM cannot give its characters).
std::string utf8Of(JNIEnv* env, jstring s);

}  // namespace jnitext
